#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Four-character codes (keys and data types) and their packed form: the first character in the
// most significant byte. A shorter text is packed with zero bytes in place of the missing ones.
class KRSMCKey {
public:
    // The character that stands for fan number i in the fan keys ("F0Ac" ... "FJAc").
    static constexpr char FanNumbers[] = "0123456789ABCDEFGHIJ";
    static constexpr std::size_t FanNumberCount = sizeof(FanNumbers) - 1;

    // The fan number of a key character, or -1.
    static constexpr int fanNumber(char character) {
        for (std::size_t i = 0; i < FanNumberCount; ++i) {
            if (FanNumbers[i] == character) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }

    static constexpr std::uint32_t pack(std::string_view text) {
        std::uint32_t packed = 0;
        for (std::size_t i = 0; i < 4; ++i) {
            const auto byte = i < text.size() ? static_cast<unsigned char>(text[i]) : 0u;
            packed = (packed << 8) | byte;
        }
        return packed;
    }

    static std::string unpack(std::uint32_t packed) {
        std::string text(4, '\0');
        for (int i = 0; i < 4; ++i) {
            text[i] = static_cast<char>((packed >> (24 - 8 * i)) & 0xff);
        }
        return text;
    }
};
