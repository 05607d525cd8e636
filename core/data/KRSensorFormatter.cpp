/*
 * Turns the reading and status of a sensor row into display text. The value methods take the
 * converted value and category type from the sensor and leave the formatting to KRValueConverter,
 * in a long or a tidy form. The explanation method first picks the category, then the status, and
 * puts the bound that applies into a fixed sentence. No state is kept, so each call reads the
 * sensor and the fan percent setting afresh.
 */
#include "core/data/KRSensorFormatter.h"

#include "core/data/KRLocalized.h"
#include "core/data/KRSensorDataStore.h"
#include "core/data/KRSensorEntity.h"
#include "core/data/KRValueConverter.h"

namespace {

constexpr qint32 kTemperature = 0;
constexpr qint32 kFan = 1;

// Expects a value already converted for display. The false asks for the long form;
// tidyStringValueFromSensor passes true instead.
QString longForm(double value, qint32 type) {
    return KRValueConverter::fullStringFromValue(value, type, false);
}

} // namespace

QString KRSensorFormatter::unitStringFromSensor(const KRSensorEntity& sensor) {
    return KRValueConverter::unitStringFromCategoryType(sensor.categoryType(), false);
}

QString KRSensorFormatter::fullStringValueFromSensor(const KRSensorEntity& sensor) {
    return longForm(sensor.convertedValue(), sensor.categoryType());
}

QString KRSensorFormatter::stringValueFromSensor(const KRSensorEntity& sensor) {
    return stringValueFromSensor(sensor, sensor.categoryType());
}

QString KRSensorFormatter::stringValueFromSensor(const KRSensorEntity& sensor,
                                                 qint16 categoryType) {
    // The same type drives both the conversion and the formatting; two different types would
    // format a number as something it was not converted for.
    return KRValueConverter::stringFromValue(sensor.convertedValueForCategoryType(categoryType),
                                             categoryType);
}

QString KRSensorFormatter::tidyStringValueFromSensor(const KRSensorEntity& sensor) {
    return KRValueConverter::fullStringFromValue(sensor.convertedValue(), sensor.categoryType(),
                                                 true);
}

QString KRSensorFormatter::statusDisplayFromSensor(const KRSensorEntity& sensor) {
    const QString key = KRSensorEntity::statusTextKey(sensor.statusEnum());
    return key.isNull() ? QStringLiteral("--") : KRLocalized::string(key);
}

// Status and category must fit together: a fan status on a temperature sensor, or a sensor of any
// category but these two, gives a null string.
QString KRSensorFormatter::statusExplanationFromSensor(const KRSensorEntity& sensor) {
    const int status = sensor.statusEnum();
    switch (sensor.categoryType()) {
    case kTemperature: {
        const double limit = KRValueConverter::convertedTemp(sensor.temperatureLimit());
        const double veryHigh =
            KRValueConverter::convertedTemp(KRSensorEntity::kVeryHighTemperature);
        switch (status) {
        case KRSensorStatusNormalTemperature:
            return QStringLiteral("Sensor Temperature < %1").arg(longForm(limit, kTemperature));
        case KRSensorStatusHighTemperature:
            // Normal and high share the sensor's own limit as their common border: with a limit
            // shown as 80, normal reads "< 80" and high ">= 80". Very high uses the constant that
            // is the same for every sensor.
            return QStringLiteral("Sensor Temperature >= %1").arg(longForm(limit, kTemperature));
        case KRSensorStatusVeryHighTemperature:
            return QStringLiteral("Sensor Temperature >= %1").arg(longForm(veryHigh, kTemperature));
        default:
            return {};
        }
    }
    case kFan: {
        const bool percent = KRSensorDataStore::showsFanPercent();
        // In percent mode the bounds are fractions, 0.75 and 0.90 for every fan, and the sensor's
        // own thresholds are not read. Otherwise both bounds come from the sensor.
        const double high = percent ? 0.75 : sensor.fanHighSpeedThreshold();
        const double veryHigh = percent ? 0.90 : sensor.fanVeryHighSpeedThreshold();
        switch (status) {
        case KRSensorStatusZeroSpeed:
            return QStringLiteral("Sensor Fan Speed = 0");
        case KRSensorStatusNormalSpeed:
            return QStringLiteral("Sensor Fan Speed < %1").arg(longForm(high, kFan));
        case KRSensorStatusHighSpeed:
            return QStringLiteral("Sensor Fan Speed >= %1").arg(longForm(high, kFan));
        case KRSensorStatusVeryHighSpeed:
            return QStringLiteral("Sensor Fan Speed >= %1").arg(longForm(veryHigh, kFan));
        default:
            return {};
        }
    }
    default:
        return {};
    }
}
