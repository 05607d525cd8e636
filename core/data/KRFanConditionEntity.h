#pragma once

#include "platform/store/KRFetchRequest.h"
#include "platform/store/KRStoreObject.h"

#include <QtCore/QDateTime>
#include <QtCore/QString>

#include <memory>

class KRFanSetEntity;
class KRSensorEntity;

// A condition of automatic boost ("FanCondition"): the fan set it selects once a temperature
// sensor (or any, "any-sensor") reaches the threshold, with optional power-source and external
// display requirements.
class KRFanConditionEntity : public KRStoreObject {
public:
    static const QString kEntityName;
    static const QString kAnySensorKey;

    static KRFetchRequest fetchRequest();

    QString sensorKey() const;
    void setSensorKey(const QString& sensorKey);
    double threshold() const;
    void setThreshold(double threshold);
    // 0 any, 1 external power and charging, 2 battery, 3 external power not charging.
    qint16 batteryState() const;
    void setBatteryState(qint16 batteryState);
    bool externalDisplayConnected() const;
    void setExternalDisplayConnected(bool connected);
    bool active() const;
    void setActive(bool active);
    QDateTime created() const;
    void setCreated(const QDateTime& created);
    std::shared_ptr<KRFanSetEntity> fanSet() const;
    void setFanSet(const std::shared_ptr<KRFanSetEntity>& fanSet);

    // The watched sensor in the view context; null for "any-sensor" or a vanished key. Main
    // thread only.
    std::shared_ptr<KRSensorEntity> sensor() const;
    QString description() const;
};
