#pragma once

#include "core/data/KRDataStore.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <memory>
#include <optional>

class KRError;
class KRNotification;
class KRPrefData;
class KRSensorDataStore;
class KRSensorEntity;

class KRNotificationDataStoreDelegate : public virtual KRDataStoreDelegate {
public:
    // The current rules, after any process stored them.
    virtual void
    notificationDataStoreNotificationsDidChange(const QList<std::shared_ptr<KRNotification>>&) = 0;
};

// The alert rules of the shared suite. The rules handed out are the store's own cached objects:
// callers change one in place and pass it to updateNotification(), which stores the whole list
// and broadcasts it. All calls come on the main thread.
class KRNotificationDataStore : public KRDataStore {
public:
    static const QString kNotificationsKey;
    static const QString kNotificationsDidChangeNotification;
    static const QString kDuplicateSensorMessage;
    static constexpr double kDefaultThresholdCelsius = 70;

    KRNotificationDataStore(std::shared_ptr<KRPrefData> prefData,
                            std::shared_ptr<KRSensorDataStore> sensorDataStore);

    const std::shared_ptr<KRPrefData>& prefData() const { return prefData_; }
    const std::shared_ptr<KRSensorDataStore>& sensorDataStore() const { return sensorDataStore_; }

    // While nothing is stored: one rule for the main sensor at 70 °C in the chosen unit, cached
    // and not written; none (and nothing cached) while there is no main sensor.
    QList<std::shared_ptr<KRNotification>> notifications();
    // Caches the list as given and stores it with its broadcast; nothing stores an empty list.
    void setNotifications(const std::optional<QList<std::shared_ptr<KRNotification>>>& rules);

    // A rule for the first shown temperature sensor that has none, at the lower of 1.5 times its
    // value and its maximum rounded to a whole number, stored; null when every such sensor has a
    // rule.
    std::shared_ptr<KRNotification> createNewSensorNotification();
    std::shared_ptr<KRNotification> getNotificationBySensorKey(const QString& identifier);
    // Points the rule at the sensor, or at every temperature sensor, re-arms it and stores it.
    // False when the rule is not in the list or the sensor is null; false with the duplicate
    // error (code -1) when a rule already watches that target.
    bool updateSensor(const std::shared_ptr<KRSensorEntity>& sensor, bool isAnySensor,
                      const std::shared_ptr<KRNotification>& rule, KRError* error);
    // Replaces the rule with its identifier by this one and stores the list (also when none has
    // it, which stores the list unchanged).
    void updateNotification(const std::shared_ptr<KRNotification>& rule);
    // Removes every rule with its identifier and stores the list.
    void removeNotification(const std::shared_ptr<KRNotification>& rule);
    // Leaves an empty stored list: no rules, not the default one.
    void clearData() override;

private:
    qsizetype indexOf(const QString& identifier);
    bool isTaken(const QString& identifier);

    std::shared_ptr<KRPrefData> prefData_;
    std::shared_ptr<KRSensorDataStore> sensorDataStore_;
    std::optional<QList<std::shared_ptr<KRNotification>>> notifications_;
};
