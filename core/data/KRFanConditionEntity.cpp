/*
 * Reads and writes one stored boost condition by passing its attributes to the base class under
 * their string names. The fan set is followed as a stored relation, while the sensor is linked by
 * key alone and looked up in the current sensor store at the moment of the call. The class is
 * registered under its entity name during static initialisation.
 */
#include "core/data/KRFanConditionEntity.h"

#include "core/data/KRFanSetEntity.h"
#include "core/data/KRSensorDataStore.h"
#include "core/data/KRSensorEntity.h"
#include "core/data/KRValueConverter.h"

const QString KRFanConditionEntity::kEntityName = QStringLiteral("FanCondition");

namespace {
// Stays below kEntityName, because objects in one file are initialised from top to bottom and the
// registration reads that name. The variable exists to run the call; its value is not read.
[[maybe_unused]] const bool registered =
    KRStoreObject::registerClass<KRFanConditionEntity>(KRFanConditionEntity::kEntityName);
} // namespace
const QString KRFanConditionEntity::kAnySensorKey = QStringLiteral("any-sensor");

KRFetchRequest KRFanConditionEntity::fetchRequest() {
    return KRFetchRequest(kEntityName);
}

QString KRFanConditionEntity::sensorKey() const {
    return KRStoreObject::value(QStringLiteral("sensorKey")).toString();
}
void KRFanConditionEntity::setSensorKey(const QString& sensorKey) {
    KRStoreObject::setValue(QStringLiteral("sensorKey"), sensorKey);
}
double KRFanConditionEntity::threshold() const {
    return KRStoreObject::value(QStringLiteral("threshold")).toDouble();
}
void KRFanConditionEntity::setThreshold(double threshold) {
    KRStoreObject::setValue(QStringLiteral("threshold"), threshold);
}
qint16 KRFanConditionEntity::batteryState() const {
    return static_cast<qint16>(integerValue(QStringLiteral("batteryState")));
}
void KRFanConditionEntity::setBatteryState(qint16 batteryState) {
    KRStoreObject::setValue(QStringLiteral("batteryState"), batteryState);
}
bool KRFanConditionEntity::externalDisplayConnected() const {
    return KRStoreObject::value(QStringLiteral("externalDisplayConnected")).toBool();
}
void KRFanConditionEntity::setExternalDisplayConnected(bool connected) {
    KRStoreObject::setValue(QStringLiteral("externalDisplayConnected"), connected);
}
bool KRFanConditionEntity::active() const {
    return KRStoreObject::value(QStringLiteral("active")).toBool();
}
void KRFanConditionEntity::setActive(bool active) {
    KRStoreObject::setValue(QStringLiteral("active"), active);
}
QDateTime KRFanConditionEntity::created() const {
    return KRStoreObject::value(QStringLiteral("created")).toDateTime();
}
void KRFanConditionEntity::setCreated(const QDateTime& created) {
    KRStoreObject::setValue(QStringLiteral("created"), created);
}
std::shared_ptr<KRFanSetEntity> KRFanConditionEntity::fanSet() const {
    // The cast gives null when there is no related object or when it is of another class.
    return std::dynamic_pointer_cast<KRFanSetEntity>(object(QStringLiteral("fanSet")));
}
void KRFanConditionEntity::setFanSet(const std::shared_ptr<KRFanSetEntity>& fanSet) {
    setObject(QStringLiteral("fanSet"), fanSet);
}

std::shared_ptr<KRSensorEntity> KRFanConditionEntity::sensor() const {
    const QString key = sensorKey();
    KRSensorDataStore* store = KRSensorDataStore::current();
    // The result is null as well while no store is current, so null alone does not tell that the
    // condition accepts any sensor.
    if (!store || key.isNull() || key == kAnySensorKey) {
        return nullptr;
    }
    return store->getSensorByKey(key);
}

QString KRFanConditionEntity::description() const {
    const auto set = fanSet();
    // One call fills %1 and %2 together; each later call fills the lowest-numbered marker left, so
    // the order of the calls has to follow %3 to %5.
    return QStringLiteral("Fan set: %1\nSensor: %2\nThreshold: %3\nBattery State: %4\n"
                          "External Display: %5")
        .arg(set ? set->name() : QString(), sensorKey())
        .arg(KRValueConverter::truncatedInt32(threshold()))
        .arg(batteryState())
        .arg(externalDisplayConnected() ? 1 : 0);
}
