/*
 * Creates sensors and judges their readings. The short factories pass through the long one, which
 * fills in every field, and differ only in the source they set. The two checks at the end work on
 * the current fields, so their answers can change when a setter is called.
 */
#include "core/sensing/KRSensor.h"

#include <cmath>

std::shared_ptr<KRSensor> KRSensor::instanceWithKey(const QString& key, const QString& name,
                                                    const QString& fullName, double value,
                                                    double minLimitValue, double maxLimitValue,
                                                    KRSensorType type, KRSensorGroup group,
                                                    KRSensorPlatform platform,
                                                    KRSensorSourceType sourceType, bool average) {
    // make_shared needs a public constructor; the private Token type in its signature steers
    // outside callers to the factories.
    auto sensor = std::make_shared<KRSensor>(Token{});
    sensor->key_ = key;
    sensor->name_ = name;
    sensor->fullName_ = fullName;
    sensor->setValue(value);
    sensor->minLimitValue_ = minLimitValue;
    sensor->maxLimitValue_ = maxLimitValue;
    sensor->type_ = type;
    sensor->group_ = group;
    sensor->platform_ = platform;
    sensor->sourceType_ = sourceType;
    sensor->average_ = average;
    return sensor;
}

std::shared_ptr<KRSensor> KRSensor::instanceWithKey(const QString& key, const QString& name,
                                                    KRSensorType type, KRSensorGroup group,
                                                    KRSensorPlatform platform, bool average) {
    return instanceWithKey(key, name, name, 0, 0, 0, type, group, platform, KRSensorSourceSMC,
                           average);
}

std::shared_ptr<KRSensor> KRSensor::hidSensorWithKey(const QString& key, const QString& name,
                                                     KRSensorType type, KRSensorGroup group,
                                                     KRSensorPlatform platform, bool average) {
    return instanceWithKey(key, name, name, 0, 0, 0, type, group, platform, KRSensorSourceHID,
                           average);
}

bool KRSensor::isValidValue() const {
    // Loaded once, since another thread may store a new value between two comparisons.
    const double value = this->value();
    const bool knownType = type_ <= KRSensorTypePower;
    // A value that is not a number passes for every known type.
    if (std::isnan(value)) {
        // Decided before the switch because comparisons with NaN are false, which would turn down
        // a temperature, for example.
        return knownType;
    }
    switch (type_) {
    case KRSensorTypeTemperature:
        // The lower limit is excluded and the upper included: with 0 and 110, a reading of 0 fails
        // and 110 passes. Limits left at 0 and 0 let no number through.
        return minLimitValue_ < value && value <= maxLimitValue_;
    case KRSensorTypeFan:
        return true;
    case KRSensorTypeVoltage:
        // Only 0 and values above 300 fail, so a negative voltage passes.
        return value != 0 && value <= 300;
    case KRSensorTypeCurrent:
        return 0 < value && value <= 100;
    case KRSensorTypePower:
        return value > 0;
    default:
        return false;
    }
}

// Giving the sensor another name or group ends this state.
bool KRSensor::isUnknownSensor() const {
    return key_ == name_ && name_ == fullName_ && group_ == KRSensorGroupOther;
}
