/*
 * Converts between numbers and SMC value bytes, picking the layout by type code and size together.
 * Encoding clears the whole buffer first and answers false for a pairing it does not know;
 * decoding returns nothing in that case. Both directions share one parser for fixed-point type
 * names. Integers and fixed-point values are stored most significant byte first, while floats keep
 * the host's byte order.
 */
#include "platform/iokit/KRSMCValueCodec.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

bool isUnsigned(const std::string& type) {
    return type == "ui8 " || type == "ui16" || type == "ui32";
}

} // namespace

bool KRSMCValueCodec::encode(const std::string& type, std::uint32_t size, double value,
                             std::uint8_t (&bytes)[SMCValueBytes]) {
    std::memset(bytes, 0, sizeof(bytes));
    if (isUnsigned(type) && size >= 1 && size <= 4) {
        // The size, not the digits in the type name, sets the range: two bytes allow up to 65535,
        // so 70000 is stored as FF FF and -3 as 00 00.
        const double limit = std::ldexp(1.0, 8 * static_cast<int>(size)) - 1;
        auto raw = static_cast<std::uint64_t>(std::clamp(std::round(value), 0.0, limit));
        // Filling from the last byte back puts the most significant byte first: 1000 in two bytes
        // becomes 03 E8.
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
        // Full scale is 65536, one more than two bytes hold: 50 percent becomes 80 00, while 100
        // percent is clamped to FF FF and reads back as slightly less than 100.
        const auto raw = static_cast<std::uint16_t>(
            std::clamp(std::round(value * 65536.0 / 100.0), 0.0, 65535.0));
        bytes[0] = static_cast<std::uint8_t>(raw >> 8);
        bytes[1] = static_cast<std::uint8_t>(raw & 0xff);
        return true;
    }
    if (const auto format = fixedPoint(type, size)) {
        const int bits = 8 * static_cast<int>(size);
        const double scaled = std::round(std::ldexp(value, format->fractionBits));
        const double lowest = format->isSigned ? -std::ldexp(1.0, bits - 1) : 0.0;
        const double highest = std::ldexp(1.0, format->isSigned ? bits - 1 : bits) - 1;
        // The step through a signed integer is needed because converting a negative double
        // straight to an unsigned type is undefined. For "sp78", -1.5 scales to -384, whose low
        // two bytes are FE 80.
        auto raw = static_cast<std::uint32_t>(
            static_cast<std::int64_t>(std::clamp(scaled, lowest, highest)));
        for (std::uint32_t i = 0; i < size; ++i) {
            bytes[size - 1 - i] = static_cast<std::uint8_t>(raw & 0xff);
            raw >>= 8;
        }
        return true;
    }
    return false;
}

std::optional<double> KRSMCValueCodec::decode(const std::string& type, std::uint32_t size,
                                              const std::uint8_t* bytes) {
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
    if (type == "{pwm" && size == 2) {
        return ((bytes[0] << 8) | bytes[1]) * 100.0 / 65536.0;
    }
    if (const auto format = fixedPoint(type, size)) {
        std::int64_t raw = 0;
        for (std::uint32_t i = 0; i < size; ++i) {
            raw = (raw << 8) | bytes[i];
        }
        const int bits = 8 * static_cast<int>(size);
        // Undoes two's complement by hand, as raw is wider than the value: FE 80 reads as 65152,
        // minus 65536 gives -384, and eight fraction bits make that -1.5.
        if (format->isSigned && raw >= (std::int64_t{1} << (bits - 1))) {
            raw -= std::int64_t{1} << bits;
        }
        return std::ldexp(static_cast<double>(raw), -format->fractionBits);
    }
    return std::nullopt;
}

std::optional<KRSMCValueCodec::FixedPoint> KRSMCValueCodec::fixedPoint(const std::string& type,
                                                                       std::uint32_t size) {
    if (type.size() != 4 || (type.compare(0, 2, "fp") != 0 && type.compare(0, 2, "sp") != 0)) {
        return std::nullopt;
    }
    const auto digit = [](char c) {
        return c >= '0' && c <= '9' ? c - '0' : (c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1);
    };
    const int integer = digit(type[2]);
    const int fraction = digit(type[3]);
    const bool isSigned = type[0] == 's';
    // The two hex digits, plus a sign bit for "sp", must fill the size exactly. "fpe2" has 14 + 2
    // = 16 bits and so fits two bytes, where 1200 is stored as 4800, or 12 C0.
    if (integer < 0 || fraction < 0 ||
        static_cast<std::uint32_t>(integer + fraction + (isSigned ? 1 : 0)) != 8 * size) {
        return std::nullopt;
    }
    return FixedPoint{fraction, isSigned};
}
