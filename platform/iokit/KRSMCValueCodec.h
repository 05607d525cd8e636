#pragma once

#include "platform/iokit/SMCRequest.h"

#include <cstdint>
#include <optional>
#include <string>

// Numbers in and out of SMC value bytes, for the device backends: the unsigned integers, the
// signed byte, the fixed-point "fp"/"sp" types, "flt " (machine byte order) and "{pwm".
class KRSMCValueCodec {
public:
    // Writes the value in the type's form; false when the type and size have no number form.
    static bool encode(const std::string& type, std::uint32_t size, double value,
                       std::uint8_t (&bytes)[SMCValueBytes]);
    static std::optional<double> decode(const std::string& type, std::uint32_t size,
                                        const std::uint8_t* bytes);

    // The fixed-point family: "fp" (unsigned) or "sp" (signed), then the number of integer bits
    // and of fraction bits as two hexadecimal digits ("sp78": 7 and 8). The sign, integer and
    // fraction bits fill the value's size exactly, so "sp78" is two bytes and "fp44" one.
    struct FixedPoint {
        int fractionBits = 0;
        bool isSigned = false;
    };
    static std::optional<FixedPoint> fixedPoint(const std::string& type, std::uint32_t size);
};
