/*
 * Checks the alert rules after each sample and posts a notification for those that are due. A
 * rule's state is its last-fired time: invalid means armed, valid means already announced. This
 * class only reads and clears that time and never stamps it, so a rule goes quiet only once the
 * receiver has stored the stamp. Clearing it goes through the preferences, which other processes
 * also write, so the stored list is read afresh first.
 */
#include "helper/KRNotificationsManager.h"

#include "core/data/KRNotification.h"
#include "core/data/KRNotificationDataStore.h"
#include "core/data/KRNotificationUtils.h"
#include "core/data/KRPrefData.h"
#include "core/data/KRSensorDataStore.h"
#include "core/data/KRSensorEntity.h"
#include "core/monitoring/KRSensorMonitor.h"

const QString KRNotificationsManager::kFireOverheatNotification =
    QStringLiteral("KRNotificationsManagerFireOverheatNotification");

std::shared_ptr<KRNotificationsManager> KRNotificationsManager::create(Dependencies dependencies) {
    // Copied before the dependencies are moved into the constructor, which keeps no monitor.
    // Registration needs the finished shared pointer, so it cannot happen in the constructor.
    auto monitor = dependencies.sensorMonitor;
    auto manager = std::make_shared<KRNotificationsManager>(Key(), std::move(dependencies));
    if (monitor) {
        monitor->addDelegate(manager);
    }
    return manager;
}

KRNotificationsManager::KRNotificationsManager(Key, Dependencies dependencies)
    : notificationDataStore_(std::move(dependencies.notificationDataStore)),
      sensorDataStore_(std::move(dependencies.sensorDataStore)),
      clock_(std::move(dependencies.clock)), post_(std::move(dependencies.post)) {}

void KRNotificationsManager::sensorMonitorDidReadSensors(
    const std::vector<std::shared_ptr<KRSensor>>&) {
    checkForFireOverheatNotification();
}

void KRNotificationsManager::checkForFireOverheatNotification() {
    // A copy: re-arming a rule stores the list, which replaces the store's own.
    const QList<std::shared_ptr<KRNotification>> rules = notificationDataStore_->notifications();
    for (const auto& rule : rules) {
        // The returned row serves only as a yes here; the notification carries the rule's
        // identifier, which for an any-sensor rule is not the key of the sensor that met it.
        if (!shouldFireOverheatNotification(*rule)) {
            continue;
        }
        // Queued on the main queue, so it leaves after what this sample already posted.
        const QVariantMap userInfo{{QStringLiteral("sensorKey"), rule->identifier()}};
        if (post_) {
            post_(kFireOverheatNotification, userInfo);
        } else {
            KRNotificationUtils::postGlobalNotification(kFireOverheatNotification, userInfo);
        }
    }
}

// Inactive rules are neither due nor re-armed. For an active rule the condition is tested first:
// not met re-arms it, met and never fired makes it due, met and already fired leaves it to the
// repeat delay.
std::shared_ptr<KRSensorEntity>
KRNotificationsManager::shouldFireOverheatNotification(KRNotification& rule) {
    if (!rule.active()) {
        return nullptr;
    }
    auto row = rowMeetingRule(rule);
    if (!row) {
        // Only a rule that has fired needs re-arming; without this test each sample below the
        // limit would rewrite the stored list.
        if (rule.lastTimeFired().isValid()) {
            rearm(rule);
        }
        return nullptr;
    }
    if (!rule.lastTimeFired().isValid()) {
        return row;
    }
    if (rule.repeatDelays() > 0) {
        const QDateTime now = clock_ ? clock_() : QDateTime::currentDateTime();
        // With a delay of 60 and a last firing at 10:00:00, a sample at 10:00:59 gives null and
        // one at 10:01:00 gives the row. If the clock was set back, the difference is negative and
        // the rule waits.
        return rule.lastTimeFired().secsTo(now) >= rule.repeatDelays() ? row : nullptr;
    }
    // Without a repeat delay the rule fires once and stays quiet until its condition has failed
    // and re-armed it.
    return nullptr;
}

std::shared_ptr<KRSensorEntity> KRNotificationsManager::rowMeetingRule(const KRNotification& rule) {
    // The first temperature row that meets the rule is enough, so such a rule is re-armed only
    // when no temperature row meets it any more.
    if (rule.identifier() == KRNotification::kAnySensorIdentifier) {
        for (const auto& row : sensorDataStore_->tempSensors()) {
            if (rule.isMetByValue(row->convertedValue())) {
                return row;
            }
        }
        return nullptr;
    }
    auto row = sensorDataStore_->getSensorByKey(rule.identifier());
    // A sensor without a row counts as not meeting the rule, so its disappearance re-arms a rule
    // that had fired.
    return row && rule.isMetByValue(row->convertedValue()) ? row : nullptr;
}

// Clears the time in the caller's rule and in the stored list. When the stored list no longer
// holds the identifier, nothing is written, so a rule deleted elsewhere does not come back.
void KRNotificationsManager::rearm(KRNotification& rule) {
    rule.setLastTimeFired(QDateTime());
    // The stored list, not the cached one: another process may have changed a rule since, and
    // its broadcast may not have arrived yet. Only this rule's last-fired time changes.
    const QVariant stored = notificationDataStore_->prefData()->objectForKey(
        KRNotificationDataStore::kNotificationsKey);
    auto rules = KRNotification::itemsFromDictionaries(stored.toList());
    for (const auto& candidate : rules) {
        if (candidate->identifier() == rule.identifier()) {
            candidate->setLastTimeFired(QDateTime());
            notificationDataStore_->setNotifications(rules);
            return;
        }
    }
}
