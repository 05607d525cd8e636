#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Four-character codes (keys and data types) and their packed form: the first character in the
// most significant byte. A shorter text is packed with zero bytes in place of the missing ones.
class KRSMCKey {
public:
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
