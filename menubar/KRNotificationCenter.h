#pragma once

#include "platform/foundation/KRDistributedNotificationCenter.h"
#include "platform/notify/KRUserNotificationCenter.h"
#include "platform/notify/KRUserNotificationCenterDelegate.h"

#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <functional>
#include <memory>

class KRNotification;
class KRNotificationDataStore;
class KRSensorDataStore;
class KRSensorEntity;

// The user notifications of the whole system, shown by the menu-bar application: an alert rule
// the helper found due (with an action that switches the rule off; showing it stamps the rule's
// last-fired time, which the helper's repeat logic reads), the engagement of automatic boost and
// every change of the fan control mode. Main thread only.
class KRNotificationCenter : public KRDistributedNotificationObserver,
                             public KRUserNotificationCenterDelegate,
                             public std::enable_shared_from_this<KRNotificationCenter> {
public:
    // Posted by the helper's alert-rule checker with the due rule's identifier.
    static const QString kFireOverheatNotification;
    static const QString kSensorKeyKey;
    static const QString kOverheatCategoryIdentifier;
    static const QString kStopRemindActionIdentifier;

    using Clock = std::function<QDateTime()>;

    struct Dependencies {
        std::shared_ptr<KRNotificationDataStore> notificationDataStore;
        std::shared_ptr<KRSensorDataStore> sensorDataStore;
        // The process's centre when unset.
        KRUserNotificationCenter* userNotificationCenter = nullptr;
        // The time a shown rule is stamped with; the system clock when unset.
        Clock clock;
    };

    // The process's instance over the data manager's stores, made on the first call (which
    // registers its observers) and kept for the life of the process.
    static std::shared_ptr<KRNotificationCenter> shared();
    static std::shared_ptr<KRNotificationCenter> create(Dependencies dependencies);

    ~KRNotificationCenter() override;
    KRNotificationCenter(const KRNotificationCenter&) = delete;
    KRNotificationCenter& operator=(const KRNotificationCenter&) = delete;

    // At start-up: becomes the user-notification centre's delegate, asks for authorisation
    // (whose answer nothing needs) and registers the "overheat" category, its action titled in
    // the language in force now.
    void setupWith();
    void getSettingsWithCompletionHandler(KRUserNotificationCenter::SettingsCompletion completion);
    // Shows one notification at once under a new identifier; a failure is ignored.
    void sendWithTitle(const QString& title, const QString& subtitle, const QString& body,
                       bool sound, const QString& categoryId, const QVariantMap& userInfo);

    void userNotificationCenterWillPresentNotification(
        KRUserNotificationCenter& center, const KRUserNotification& notification,
        const std::function<void(unsigned)>& completion) override;
    // "stopRemind" on an overheat notification switches off the rules it names.
    void userNotificationCenterDidReceiveNotificationResponse(
        KRUserNotificationCenter& center, const KRUserNotificationResponse& response,
        const std::function<void()>& completion) override;

    // The sensor's name and value, "--" for each without a sensor; then the rule is stamped.
    void fireOverheatNotification(const std::shared_ptr<KRNotification>& rule,
                                  const std::shared_ptr<KRSensorEntity>& sensor);
    void fireFanControlModeChangedNotificationWithMode(unsigned mode, const QString& fanSetName);
    void fireAutoBoostNotification(const QVariantMap& userInfo);

    void registerNotifications();
    void notificationsManagerFireOverheatNotification(const QVariantMap& userInfo);
    void fanControllerAutoBoostActiveNotification(const QVariantMap& userInfo);
    void fanControllerShouldUpdateNotification(const QVariantMap& userInfo);
    void distributedNotificationReceived(const QString& name, const QVariantMap& userInfo) override;

private:
    struct Key {
        explicit Key() = default;
    };

public:
    KRNotificationCenter(Key, Dependencies dependencies);

private:
    // The sensor an announcement of the rule speaks of: its own, or for a rule on any sensor
    // the first temperature sensor that meets it.
    std::shared_ptr<KRSensorEntity> sensorForRule(const KRNotification& rule);

    std::shared_ptr<KRNotificationDataStore> notificationDataStore_;
    std::shared_ptr<KRSensorDataStore> sensorDataStore_;
    KRUserNotificationCenter* userNotificationCenter_;
    Clock clock_;
};
