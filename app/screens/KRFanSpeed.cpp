/*
 * Converts between a fan's speed and its share of the fan's range, both ways. The overloads taking
 * a fan read its stored limits and pass them to the ones doing the arithmetic, so limit and
 * rounding rules live in one place, and speedsWithFraction applies the same conversion to a list
 * of fans.
 */
#include "app/screens/KRFanSpeed.h"

#include "core/data/KRSensorEntity.h"
#include "core/data/KRValueConverter.h"

#include <algorithm>
#include <cmath>

namespace {

// How near a whole number a computed speed must lie to be taken as that number: the rounding
// error of a fraction taken from a whole speed is far below it.
constexpr double kWholeNumberTolerance = 1e-6;

} // namespace

qint32 KRFanSpeed::speedForFraction(double fraction, double minValue, double maxValue) {
    if (std::isnan(fraction)) {
        fraction = 0;
    }
    double speed = minValue + (maxValue - minValue) * fraction;
    const double nearest = std::round(speed);
    // From 1000 to 2000 rpm, 0.3337 gives 1333.7 and is cut to 1333, while a result of
    // 1332.9999999 becomes 1333 instead of losing a whole rpm.
    speed = std::abs(speed - nearest) <= kWholeNumberTolerance ? nearest : std::trunc(speed);
    // The upper limit is applied last, so it wins if the limits are ever the wrong way round.
    speed = std::max(speed, minValue);
    speed = std::min(speed, maxValue);
    return KRValueConverter::truncatedInt32(speed);
}

qint32 KRFanSpeed::speedForFraction(double fraction, const KRSensorEntity& fan) {
    return speedForFraction(fraction, fan.minValue(), fan.maxValue());
}

double KRFanSpeed::fractionForSpeed(double speed, double minValue, double maxValue) {
    const double span = maxValue - minValue;
    // A fan whose limits are equal has no range to divide by.
    if (span == 0) {
        return 0;
    }
    const double fraction = (speed - minValue) / span;
    return std::isfinite(fraction) ? fraction : 0;
}

double KRFanSpeed::fractionForSpeed(double speed, const KRSensorEntity& fan) {
    return fractionForSpeed(speed, fan.minValue(), fan.maxValue());
}

QVariantMap KRFanSpeed::speedsWithFraction(QVariantMap speeds, double fraction,
                                           const QList<std::shared_ptr<KRSensorEntity>>& fans) {
    for (const auto& fan : fans) {
        if (fan && !fan->key().isEmpty()) {
            speeds.insert(fan->key(), speedForFraction(fraction, *fan));
        }
    }
    return speeds;
}
