#include "platform/iokit/KRSMCValueCodec.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(KRSMCValueCodec, FixedPointFamilyRoundTripsAndClampsToItsRange) {
    const struct {
        const char* type;
        std::uint32_t size;
        double value;
        double stored; // what reads back: the value, or the nearest end of the type's range
    } cases[] = {
        {"sp78", 2, 45.5, 45.5},
        {"sp2d", 2, 3.3, std::round(3.3 * 8192) / 8192},
        {"sp2d", 2, 12.0, 32767.0 / 8192}, // a 12 V value does not fit two integer bits
        {"sp2d", 2, -12.0, -4.0},
        {"spa5", 2, -25.5, -25.5},
        {"fpe2", 2, 2000, 2000},
        {"fpe2", 2, -5, 0}, // unsigned
        {"fp44", 1, 1.5, 1.5},
        {"sp34", 1, -0.5, -0.5},
    };
    for (const auto& entry : cases) {
        std::uint8_t bytes[SMCValueBytes];
        ASSERT_TRUE(KRSMCValueCodec::encode(entry.type, entry.size, entry.value, bytes))
            << entry.type;
        const auto read = KRSMCValueCodec::decode(entry.type, entry.size, bytes);
        ASSERT_TRUE(read) << entry.type;
        EXPECT_DOUBLE_EQ(*read, entry.stored) << entry.type << " " << entry.value;
    }
    // The bits must fill the size exactly.
    std::uint8_t bytes[SMCValueBytes];
    EXPECT_FALSE(KRSMCValueCodec::encode("sp78", 4, 1, bytes));
    EXPECT_FALSE(KRSMCValueCodec::fixedPoint("fp88", 1));
    EXPECT_FALSE(KRSMCValueCodec::fixedPoint("spz0", 2));
    EXPECT_EQ(KRSMCValueCodec::fixedPoint("spd2", 2)->fractionBits, 2);
}
