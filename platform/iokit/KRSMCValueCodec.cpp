#include "platform/iokit/KRSMCValueCodec.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

// Fixed-point types of two bytes: fraction bits, and whether the value is signed.
bool fixedPoint(const std::string& type, int& fractionBits, bool& isSigned) {
    if (type.size() != 4 || (type.compare(0, 2, "fp") != 0 && type.compare(0, 2, "sp") != 0)) {
        return false;
    }
    const auto digit = [](char c) {
        return c >= '0' && c <= '9' ? c - '0' : (c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1);
    };
    const int integer = digit(type[2]);
    const int fraction = digit(type[3]);
    isSigned = type[0] == 's';
    if (integer < 0 || fraction < 0 || integer + fraction + (isSigned ? 1 : 0) != 16) {
        return false;
    }
    fractionBits = fraction;
    return true;
}

bool isUnsigned(const std::string& type) {
    return type == "ui8 " || type == "ui16" || type == "ui32";
}

} // namespace

bool KRSMCValueCodec::encode(const std::string& type, std::uint32_t size, double value,
                             std::uint8_t (&bytes)[SMCValueBytes]) {
    std::memset(bytes, 0, sizeof(bytes));
    int fractionBits = 0;
    bool isSigned = false;
    if (isUnsigned(type) && size >= 1 && size <= 4) {
        const double limit = std::ldexp(1.0, 8 * static_cast<int>(size)) - 1;
        auto raw = static_cast<std::uint64_t>(std::clamp(std::round(value), 0.0, limit));
        for (std::uint32_t i = 0; i < size; ++i) {
            bytes[size - 1 - i] = static_cast<std::uint8_t>(raw & 0xff);
            raw >>= 8;
        }
        return true;
    }
    if (type == "si8 " && size == 1) {
        bytes[0] = static_cast<std::uint8_t>(
            static_cast<std::int8_t>(std::clamp(std::round(value), -128.0, 127.0)));
        return true;
    }
    if (type == "flt " && size == 4) {
        const float number = static_cast<float>(value);
        std::memcpy(bytes, &number, sizeof(number));
        return true;
    }
    if (type == "{pwm" && size == 2) {
        const auto raw = static_cast<std::uint16_t>(
            std::clamp(std::round(value * 65536.0 / 100.0), 0.0, 65535.0));
        bytes[0] = static_cast<std::uint8_t>(raw >> 8);
        bytes[1] = static_cast<std::uint8_t>(raw & 0xff);
        return true;
    }
    if (fixedPoint(type, fractionBits, isSigned) && size == 2) {
        const double scaled = std::round(std::ldexp(value, fractionBits));
        const auto raw = isSigned ? static_cast<std::uint16_t>(static_cast<std::int16_t>(
                                        std::clamp(scaled, -32768.0, 32767.0)))
                                  : static_cast<std::uint16_t>(std::clamp(scaled, 0.0, 65535.0));
        bytes[0] = static_cast<std::uint8_t>(raw >> 8);
        bytes[1] = static_cast<std::uint8_t>(raw & 0xff);
        return true;
    }
    return false;
}

std::optional<double> KRSMCValueCodec::decode(const std::string& type, std::uint32_t size,
                                              const std::uint8_t* bytes) {
    int fractionBits = 0;
    bool isSigned = false;
    if (isUnsigned(type) && size >= 1 && size <= 4) {
        std::uint64_t raw = 0;
        for (std::uint32_t i = 0; i < size; ++i) {
            raw = (raw << 8) | bytes[i];
        }
        return static_cast<double>(raw);
    }
    if (type == "si8 " && size == 1) {
        return static_cast<double>(static_cast<std::int8_t>(bytes[0]));
    }
    if (type == "flt " && size == 4) {
        float number = 0;
        std::memcpy(&number, bytes, sizeof(number));
        return number;
    }
    const auto raw = static_cast<std::uint16_t>((bytes[0] << 8) | bytes[1]);
    if (type == "{pwm" && size == 2) {
        return raw * 100.0 / 65536.0;
    }
    if (fixedPoint(type, fractionBits, isSigned) && size == 2) {
        const double number = isSigned ? static_cast<double>(static_cast<std::int16_t>(raw)) : raw;
        return std::ldexp(number, -fractionBits);
    }
    return std::nullopt;
}
