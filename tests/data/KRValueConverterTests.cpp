/*
 * Checks how sensor readings become display text, units and converted temperatures. The
 * converter's calls take no store, yet their results follow the preferences set on the fixture's
 * store, so a test must set the unit or fan mode before it converts. The truncation test depends
 * on no preference and runs without the fixture.
 */
#include "core/data/KRSensorDataStore.h"
#include "core/data/KRValueConverter.h"

#include "tests/data/KRTestSensorStore.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

class KRValueConverterTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(process.bus.isValid()); }
    KRSensorDataStore& store() { return *process.store; }

    // Built with the fixture object, so it exists before SetUp checks its bus, and it is made anew
    // for each test. If that check fails, the test body does not run.
    KRTestSensorStore process{KRAppModeMain};
};

// The fields value, type and shortForm are passed to the converter; celsius and fanValueType are
// stored as preferences before the call.
struct FormatCase {
    double value;
    qint32 type;
    bool shortForm;
    bool celsius;
    unsigned fanValueType;
    const char* expected;
};

TEST_F(KRValueConverterTest, FullStringTable) {
    // In fan mode 1 the value is a fraction: 0.999 * 100 = 99.9, shown as "99%". Negative and NaN
    // readings give a bare dash without a unit, while 0 is a real reading and gives "0°C".
    const FormatCase cases[] = {
        {45.6, 0, true, true, 0, "46°"},
        {45.6, 0, false, true, 0, "46°C"},
        {114.08, 0, false, false, 0, "114°F"}, // the caller converts first
        {0, 0, false, true, 0, "0°C"},
        {2400, 1, true, true, 0, "2400"},
        {2400, 1, false, true, 0, "2400rpm"},
        {0.5, 1, true, true, 1, "50%"},
        {0.5, 1, false, true, 1, "50%"},
        {0.999, 1, true, true, 1, "99%"}, // truncated, not rounded
        {1, 1, true, true, 1, "100%"},
        {12.3456, 2, false, true, 0, "12.35V"},
        {1.5, 3, true, true, 0, "1.50A"},
        {20.126, 4, false, true, 0, "20.13W"},
        {3.14159, 7, false, true, 0, "3.14"}, // no unit for an unknown type
        {-1, 0, false, true, 0, "-"},
        {-1, 1, true, true, 1, "-"},
        {-0.01, 2, false, true, 0, "-"},
        {std::nan(""), 0, false, true, 0, "-"},
    };
    for (const FormatCase& c : cases) {
        store().setTempUnitCelsius(c.celsius);
        store().setFanValueType(c.fanValueType);
        EXPECT_EQ(KRValueConverter::fullStringFromValue(c.value, c.type, c.shortForm),
                  QString::fromUtf8(c.expected))
            << c.value << " type " << c.type;
    }
}

TEST_F(KRValueConverterTest, UnitStrings) {
    store().setFanValueType(0);
    // An empty unit and a null one differ: the short form of a fan speed has a known but empty
    // unit, while types 5 and -1 have none and give null.
    EXPECT_EQ(KRValueConverter::unitStringFromCategoryType(1, true), QString(""));
    EXPECT_FALSE(KRValueConverter::unitStringFromCategoryType(1, true).isNull());
    EXPECT_TRUE(KRValueConverter::unitStringFromCategoryType(5, false).isNull());
    EXPECT_TRUE(KRValueConverter::unitStringFromCategoryType(-1, false).isNull());
    EXPECT_EQ(KRValueConverter::stringFromValue(3.14159, 9), QStringLiteral("3.14"));
}

TEST_F(KRValueConverterTest, ConvertsTemperaturesToTheChosenUnit) {
    store().setTempUnitCelsius(false);
    EXPECT_DOUBLE_EQ(KRValueConverter::convertedTemp(100), 212);
    // The two scales meet here: -40 * 9 / 5 + 32 = -40.
    EXPECT_DOUBLE_EQ(KRValueConverter::convertedTemp(-40), -40);
    store().setTempUnitCelsius(true);
    EXPECT_DOUBLE_EQ(KRValueConverter::convertedTemp(100), 100);
}

TEST(KRValueConverterTruncateTest, SaturatesInsteadOfOverflowing) {
    constexpr qint32 lowest = std::numeric_limits<qint32>::min();
    constexpr qint32 highest = std::numeric_limits<qint32>::max();
    // Casting an out-of-range double to an integer is undefined in C++, so these values must be
    // caught before the cast. 2147483647.5 lies just above the highest qint32 and still gives that
    // value, and NaN gives 0.
    const std::pair<double, qint32> cases[] = {
        {99.9, 99},
        {-99.9, -99},
        {0.0, 0},
        {std::nan(""), 0},
        {1e12, highest},
        {-1e12, lowest},
        {std::numeric_limits<double>::infinity(), highest},
        {-std::numeric_limits<double>::infinity(), lowest},
        {2147483647.5, highest},
    };
    for (const auto& [value, expected] : cases) {
        EXPECT_EQ(KRValueConverter::truncatedInt32(value), expected) << value;
    }
}

} // namespace
