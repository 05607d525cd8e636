/*
 * Formats sensor readings for display by category. The full text is the value text followed by the
 * unit text, and both ask the data store for the fan setting, so number and unit match.
 * Temperatures are formatted as given: callers pass them through convertedTemp() first if the
 * number is to fit the unit shown.
 */
#include "core/data/KRValueConverter.h"

#include "core/data/KRSensorDataStore.h"

#include <cmath>
#include <limits>

namespace {

constexpr qint32 kTemperature = 0;
constexpr qint32 kFan = 1;
constexpr qint32 kVoltage = 2;
constexpr qint32 kCurrent = 3;
constexpr qint32 kPower = 4;

// Without a current store the unit falls back to Celsius.
bool showsCelsius() {
    const KRSensorDataStore* store = KRSensorDataStore::current();
    return !store || store->tempUnitCelsius();
}

} // namespace

QString KRValueConverter::stringFromValue(double value, qint32 categoryType) {
    // The same texts as "%.0f" and "%.2f", without parsing a format for every value of a CSV row.
    switch (categoryType) {
    case kTemperature:
        return QString::number(value, 'f', 0);
    case kFan:
        if (KRSensorDataStore::showsFanPercent()) {
            // In percent mode the fan value is a fraction, cut rather than rounded: 0.456 gives
            // "45".
            return QString::number(truncatedInt32(value * 100));
        }
        return QString::number(value, 'f', 0);
    // Voltage, current, power and unknown types share two decimals.
    default:
        return QString::number(value, 'f', 2);
    }
}

QString KRValueConverter::unitStringFromCategoryType(qint32 categoryType, bool shortForm) {
    switch (categoryType) {
    case kTemperature:
        if (shortForm) {
            return QStringLiteral("°");
        }
        return QStringLiteral("°%1").arg(showsCelsius() ? QLatin1Char('C') : QLatin1Char('F'));
    case kFan:
        if (KRSensorDataStore::showsFanPercent()) {
            return QStringLiteral("%");
        }
        return shortForm ? QStringLiteral("") : QStringLiteral("rpm");
    case kVoltage:
        return QStringLiteral("V");
    case kCurrent:
        return QStringLiteral("A");
    case kPower:
        return QStringLiteral("W");
    default:
        return {};
    }
}

QString KRValueConverter::fullStringFromValue(double value, qint32 categoryType, bool shortForm) {
    // Error readings are negative; NaN is an error reading too and must not print as "nan".
    if (value < 0 || std::isnan(value)) {
        return QStringLiteral("-");
    }
    // A null unit (unknown type) appends nothing.
    return stringFromValue(value, categoryType) +
           unitStringFromCategoryType(categoryType, shortForm);
}

double KRValueConverter::convertedTemp(double celsius) {
    if (showsCelsius()) {
        return celsius;
    }
    // The value is a double, so 9 / 5 isn't cut to 1: 25 gives 77.
    return celsius * 9 / 5 + 32;
}

qint32 KRValueConverter::truncatedInt32(double value) {
    if (std::isnan(value)) {
        return 0;
    }
    // Both limits are exact as doubles, so the comparisons below are reliable. They must come
    // before the cast: 3e9 gives 2147483647, while -1.9 passes through and becomes -1.
    constexpr double lowest = std::numeric_limits<qint32>::min();
    constexpr double highest = std::numeric_limits<qint32>::max();
    if (value <= lowest) {
        return std::numeric_limits<qint32>::min();
    }
    if (value >= highest) {
        return std::numeric_limits<qint32>::max();
    }
    return static_cast<qint32>(value);
}
