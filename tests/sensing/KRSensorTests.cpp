/*
 * Fixes the rules of a single sensor: which readings count as valid for its type, when it counts
 * as unknown, and what the short factories fill in. Readers leave out a sensor whose first reading
 * is invalid, so the limits tested here decide what ends up in a sensor list. The sensors are
 * built directly through the factories, with no reader or device involved.
 */
#include "core/sensing/KRSensor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Takes the type as a plain number so that a test can pass 7, which isValidValue() must refuse.
// The default limits, 0 and 110, matter only for temperatures.
std::shared_ptr<KRSensor> reading(unsigned long type, double value, double minimum = 0,
                                  double maximum = 110) {
    return KRSensor::instanceWithKey("K", "K", "K", value, minimum, maximum,
                                     static_cast<KRSensorType>(type), KRSensorGroupOther,
                                     KRSensorPlatformAll, KRSensorSourceSMC, false);
}

} // namespace

TEST(KRSensor, ValidValuesByType) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The lower limit of a temperature is excluded and the upper one included. Voltage, current
    // and power refuse exactly 0, as a sensor that reports nothing would give; voltage stops at
    // 300 and current at 100, both included, and a voltage may be negative. A fan accepts
    // anything, so a stopped one stays valid. NaN compares false with every number, so tests that
    // reject values out of range let it through, while type 7 is refused whatever the value.
    const struct {
        unsigned long type;
        double value;
        bool valid;
    } cases[] = {
        {KRSensorTypeTemperature, 0, false},
        {KRSensorTypeTemperature, 0.1, true},
        {KRSensorTypeTemperature, 110, true},
        {KRSensorTypeTemperature, 110.5, false},
        {KRSensorTypeTemperature, -20, false},
        {KRSensorTypeFan, 0, true},
        {KRSensorTypeFan, -1, true},
        {KRSensorTypeVoltage, -5, true},
        {KRSensorTypeVoltage, 0, false},
        {KRSensorTypeVoltage, 300, true},
        {KRSensorTypeVoltage, 300.1, false},
        {KRSensorTypeCurrent, 0, false},
        {KRSensorTypeCurrent, 100, true},
        {KRSensorTypeCurrent, 100.5, false},
        {KRSensorTypePower, 0, false},
        {KRSensorTypePower, 0.01, true},
        {7, 10, false},
        {KRSensorTypeTemperature, nan, true},
        {KRSensorTypePower, nan, true},
        {7, nan, false},
    };
    for (const auto& entry : cases) {
        EXPECT_EQ(reading(entry.type, entry.value)->isValidValue(), entry.valid)
            << "type " << entry.type << " value " << entry.value;
    }
    // A temperature is judged against the limits it was made with.
    EXPECT_FALSE(reading(KRSensorTypeTemperature, 50, 50, 60)->isValidValue());
    // Between 50 and 60, a reading of 50 is refused and 60 accepted, the same open lower and
    // closed upper end as with the default limits.
    EXPECT_TRUE(reading(KRSensorTypeTemperature, 60, 50, 60)->isValidValue());
}

TEST(KRSensor, UnknownUntilNamedOrGrouped) {
    const auto sensor = KRSensor::instanceWithKey("TC0P", "TC0P", "TC0P", 40, 0, 110,
                                                  KRSensorTypeTemperature, KRSensorGroupOther,
                                                  KRSensorPlatformAll, KRSensorSourceSMC, false);
    // Unknown means that the name still equals the key and the group is still Other. Changing
    // either one ends it.
    EXPECT_TRUE(sensor->isUnknownSensor());
    sensor->setName("CPU Proximity");
    EXPECT_FALSE(sensor->isUnknownSensor());
    // Puts the name back to the key, so that the next check depends on the group alone.
    sensor->setName("TC0P");
    sensor->setGroup(KRSensorGroupCPU);
    EXPECT_FALSE(sensor->isUnknownSensor());
}

TEST(KRSensor, ShortFactoriesFillDefaults) {
    // The short form has no argument for full name, value, limits, source or average flag. The
    // full name follows the name, and the source defaults to SMC.
    const auto row = KRSensor::instanceWithKey("TC0P", "CPU Proximity", KRSensorTypeTemperature,
                                               KRSensorGroupCPU, KRSensorPlatformIntel);
    EXPECT_EQ(row->fullName(), "CPU Proximity");
    EXPECT_EQ(row->value(), 0);
    EXPECT_EQ(row->maxLimitValue(), 0);
    EXPECT_EQ(row->sourceType(), KRSensorSourceSMC);
    EXPECT_FALSE(row->average());

    const auto hid =
        KRSensor::hidSensorWithKey("PMU tdie1", "CPU Die", KRSensorTypeTemperature,
                                   KRSensorGroupCPU, KRSensorPlatformAppleSilicon, true);
    EXPECT_EQ(hid->sourceType(), KRSensorSourceHID);
    EXPECT_TRUE(hid->average());
    // 510 is 2 + 4 + 8 + 16 + 32 + 64 + 128 + 256: eight platform bits in a row, with the lowest
    // bit left clear.
    EXPECT_EQ(hid->platform(), 510u);

    // Sensors are the same only when they are the same object.
    EXPECT_NE(
        KRSensor::instanceWithKey("A", "A", KRSensorTypeFan, KRSensorGroupFan, KRSensorPlatformAll),
        KRSensor::instanceWithKey("A", "A", KRSensorTypeFan, KRSensorGroupFan,
                                  KRSensorPlatformAll));
}
