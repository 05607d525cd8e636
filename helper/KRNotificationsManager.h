#pragma once

#include "core/monitoring/KRSensorMonitorDelegate.h"

#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <functional>
#include <memory>

class KRNotification;
class KRNotificationDataStore;
class KRSensorDataStore;
class KRSensorEntity;
class KRSensorMonitor;

// After every stored sample, decides which alert rules are due and announces each to the
// menu-bar application, which shows it and stamps the rule's last-fired time. A rule whose
// condition no longer holds is re-armed. Main thread only, inside the sensor monitor's fan-out.
class KRNotificationsManager : public KRSensorMonitorDelegate {
public:
    static const QString kFireOverheatNotification;

    using Clock = std::function<QDateTime()>;
    using Poster = std::function<void(const QString& name, const QVariantMap& userInfo)>;

    struct Dependencies {
        std::shared_ptr<KRNotificationDataStore> notificationDataStore;
        std::shared_ptr<KRSensorDataStore> sensorDataStore;
        // Registers the checker as its delegate, when given.
        std::shared_ptr<KRSensorMonitor> sensorMonitor;
        // The time repeat delays are measured against; the system clock when unset.
        Clock clock;
        // The distributed poster that adds the app mode, when unset.
        Poster post;
    };

    static std::shared_ptr<KRNotificationsManager> create(Dependencies dependencies);

    void
    sensorMonitorDidReadSensors(const std::vector<std::shared_ptr<KRSensor>>& sensors) override;
    void checkForFireOverheatNotification();
    // The row that makes the rule due now, or null.
    std::shared_ptr<KRSensorEntity> shouldFireOverheatNotification(KRNotification& rule);

private:
    struct Key {
        explicit Key() = default;
    };

public:
    KRNotificationsManager(Key, Dependencies dependencies);

private:
    std::shared_ptr<KRSensorEntity> rowMeetingRule(const KRNotification& rule);
    void rearm(KRNotification& rule);

    std::shared_ptr<KRNotificationDataStore> notificationDataStore_;
    std::shared_ptr<KRSensorDataStore> sensorDataStore_;
    Clock clock_;
    Poster post_;
};
