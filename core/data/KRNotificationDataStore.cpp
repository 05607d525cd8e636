/*
 * Keeps the alert rules in one cached list, loaded from the preferences at first use and written
 * back whole by setNotifications(), which also names the notification to send. The methods that
 * change the list take a copy, edit it and end in that setter. The rule objects themselves are
 * shared with callers, so an edit made in place shows in the cache at once but reaches the
 * preferences only with the next setNotifications(). Rules are found by identifier, and a sensor
 * is checked against the list before a rule is created for it or moved to it.
 */
#include "core/data/KRNotificationDataStore.h"

#include "core/data/KRError.h"
#include "core/data/KRNotification.h"
#include "core/data/KRPrefData.h"
#include "core/data/KRSensorDataStore.h"
#include "core/data/KRSensorEntity.h"
#include "core/data/KRStoredDictionary.h"
#include "core/data/KRValueConverter.h"

#include <algorithm>
#include <cmath>

const QString KRNotificationDataStore::kNotificationsKey = QStringLiteral("KRNotificationsKey");
const QString KRNotificationDataStore::kNotificationsDidChangeNotification =
    QStringLiteral("KRNotificationDataStoreNotificationsDidChangeNotification");
const QString KRNotificationDataStore::kDuplicateSensorMessage =
    QStringLiteral("This sensor is already in the notifications list");

namespace {

constexpr long kDuplicateSensorCode = -1;

// The threshold is in the unit values are shown in. The rule starts active, without repeat and
// armed, as the last-fired date stays null.
std::shared_ptr<KRNotification> newRule(const QString& identifier, const QString& name,
                                        double threshold) {
    auto rule = std::make_shared<KRNotification>();
    rule->setIdentifier(identifier);
    rule->setName(name);
    rule->setThreshold(threshold);
    rule->setActive(true);
    return rule;
}

} // namespace

KRNotificationDataStore::KRNotificationDataStore(std::shared_ptr<KRPrefData> prefData,
                                                 std::shared_ptr<KRSensorDataStore> sensorDataStore)
    : prefData_(std::move(prefData)), sensorDataStore_(std::move(sensorDataStore)) {
    // After the reset the next read builds new rule objects, so rules handed out earlier are no
    // longer the ones in the list.
    observe(
        kNotificationsDidChangeNotification, [this] { notifications_.reset(); },
        [this] {
            const auto rules = notifications();
            forEachDelegate<KRNotificationDataStoreDelegate>(
                [&rules](KRNotificationDataStoreDelegate& d) {
                    d.notificationDataStoreNotificationsDidChange(rules);
                });
        });
}

QList<std::shared_ptr<KRNotification>> KRNotificationDataStore::notifications() {
    if (notifications_) {
        return *notifications_;
    }
    const auto stored =
        KRStoredDictionary::list(prefData_->objectForKey(kNotificationsKey), kNotificationsKey);
    // A stored empty list is taken as it is; the default rule below is only for when no list is
    // stored.
    if (stored) {
        notifications_ = KRNotification::itemsFromDictionaries(*stored);
        return *notifications_;
    }
    const auto mainSensor = sensorDataStore_ ? sensorDataStore_->mainSensor() : nullptr;
    if (!mainSensor) {
        // Asked again once there is a sensor to watch.
        return {};
    }
    // The default is defined in Celsius and converted to the display unit, because thresholds are
    // compared with converted values. The rule is cached but not written until some change stores
    // the list.
    notifications_ = QList{newRule(mainSensor->key(), mainSensor->name(),
                                   KRValueConverter::convertedTemp(kDefaultThresholdCelsius))};
    return *notifications_;
}

void KRNotificationDataStore::setNotifications(
    const std::optional<QList<std::shared_ptr<KRNotification>>>& rules) {
    // Nothing is stored as an empty list and the key is not removed, so the default rule does not
    // return. The list must hold no null pointers, as indexOf() reads each element it passes.
    notifications_ = rules.value_or(QList<std::shared_ptr<KRNotification>>());
    prefData_->setObject(KRNotification::itemsToDictionaries(*notifications_), kNotificationsKey,
                         kNotificationsDidChangeNotification);
}

// Picks the first temperature sensor without a rule, and gives null when all have one. The
// threshold is one and a half times the present value, but at most the sensor's maximum: with a
// maximum of 105, a value of 48.5 gives 72.75, rounded to 73, and a value of 80 gives 105 instead
// of 120.
std::shared_ptr<KRNotification> KRNotificationDataStore::createNewSensorNotification() {
    if (!sensorDataStore_) {
        return nullptr;
    }
    for (const auto& sensor : sensorDataStore_->tempSensors()) {
        if (isTaken(sensor->key())) {
            continue;
        }
        // A whole number, as the threshold is shown and compared with rounded values: 73.05
        // would be shown as 73 and yet not be met by 73.
        auto rule = newRule(
            sensor->key(), sensor->name(),
            std::round(std::min(sensor->convertedValue() * 1.5, sensor->convertedMaxValue())));
        auto rules = notifications();
        rules.append(rule);
        setNotifications(rules);
        return rule;
    }
    return nullptr;
}

std::shared_ptr<KRNotification>
KRNotificationDataStore::getNotificationBySensorKey(const QString& identifier) {
    const qsizetype index = indexOf(identifier);
    return index < 0 ? nullptr : notifications().at(index);
}

bool KRNotificationDataStore::updateSensor(const std::shared_ptr<KRSensorEntity>& sensor,
                                           bool isAnySensor,
                                           const std::shared_ptr<KRNotification>& rule,
                                           KRError* error) {
    if (!rule) {
        return false;
    }
    // The element is found under the old identifier, so the rule replaces it even when it is
    // not the cached object itself.
    const qsizetype index = indexOf(rule->identifier());
    // These refusals leave error untouched, as does a null rule; only the duplicate case below
    // fills it, so a caller cannot count on a message whenever the result is false.
    if (index < 0 || (!isAnySensor && !sensor)) {
        return false;
    }
    const QString target = isAnySensor ? KRNotification::kAnySensorIdentifier : sensor->key();
    if (isTaken(target)) {
        if (error) {
            *error = KRError::errorWithCode(kDuplicateSensorCode, kDuplicateSensorMessage);
        }
        return false;
    }
    // Changes begin only after the checks, because rule may be the cached object itself and a
    // refusal has to leave it as it was.
    rule->setIdentifier(target);
    if (!isAnySensor) {
        rule->setName(sensor->name());
    }
    // The last alert belonged to the previous sensor; a null date arms the rule again for the new
    // one. The threshold is kept.
    rule->setLastTimeFired(QDateTime());
    auto rules = notifications();
    rules[index] = rule;
    setNotifications(rules);
    return true;
}

// A null or unknown rule is not added, yet the list is stored and broadcast all the same, which
// also writes edits made in place to other rules.
void KRNotificationDataStore::updateNotification(const std::shared_ptr<KRNotification>& rule) {
    auto rules = notifications();
    if (rule) {
        const qsizetype index = indexOf(rule->identifier());
        if (index >= 0) {
            rules[index] = rule;
        }
    }
    setNotifications(rules);
}

void KRNotificationDataStore::removeNotification(const std::shared_ptr<KRNotification>& rule) {
    auto rules = notifications();
    if (rule) {
        // Compares identifiers, so a separate object with the same identifier removes the stored
        // rule too. Removing the last rule stores an empty list.
        rules.removeIf([&rule](const std::shared_ptr<KRNotification>& stored) {
            return stored->isEqual(*rule);
        });
    }
    setNotifications(rules);
}

void KRNotificationDataStore::clearData() {
    setNotifications(std::nullopt);
}

// Gives the first match or -1. The index holds only until the list is next replaced.
qsizetype KRNotificationDataStore::indexOf(const QString& identifier) {
    const auto rules = notifications();
    for (qsizetype index = 0; index < rules.size(); ++index) {
        if (rules.at(index)->identifier() == identifier) {
            return index;
        }
    }
    return -1;
}

// Asks the current list, so the default rule counts as taking the main sensor even before it is
// stored.
bool KRNotificationDataStore::isTaken(const QString& identifier) {
    return indexOf(identifier) >= 0;
}
