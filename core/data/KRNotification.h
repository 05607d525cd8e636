#pragma once

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QVariantList>
#include <QtCore/QVariantMap>

#include <memory>
#include <optional>

class KRSensorEntity;

// One alert rule: raise a user notification when a temperature sensor, or any temperature
// sensor ("any-sensor"), reaches the threshold, and how often to repeat it while that lasts.
// Rules are shared objects: the alert-rule store hands out its own, callers change them in place
// and store them again. Two rules are equal when their identifiers are.
class KRNotification {
public:
    static const QString kAnySensorIdentifier;

    KRNotification() = default;
    KRNotification(const KRNotification&) = delete;
    KRNotification& operator=(const KRNotification&) = delete;

    // A missing or mistyped entry leaves its field empty; a repeat mode outside 1 to 5 reads as
    // 0, an unknown source as 0, a last-fired time of 0 as never fired.
    static std::shared_ptr<KRNotification> itemFromDictionary(const QVariantMap& dictionary);
    // Elements that are not dictionaries are skipped (and logged).
    static QList<std::shared_ptr<KRNotification>>
    itemsFromDictionaries(const QVariantList& dictionaries);
    static QVariantList itemsToDictionaries(const QList<std::shared_ptr<KRNotification>>& items);

    // Seven keys; a rule without threshold (only a damaged stored one) is written without it.
    QVariantMap toDictionary() const;

    const QString& identifier() const { return identifier_; }
    void setIdentifier(const QString& identifier) { identifier_ = identifier; }
    const QString& name() const { return name_; }
    void setName(const QString& name) { name_ = name; }
    // 0 sensor, 1 processor.
    unsigned sourceType() const { return sourceType_; }
    void setSourceType(unsigned sourceType) { sourceType_ = sourceType; }
    // 0 no repeat, 1 to 5 repeat every 10, 30, 60, 120 or 300 seconds.
    unsigned repeatMode() const { return repeatMode_; }
    void setRepeatMode(unsigned repeatMode) { repeatMode_ = repeatMode; }
    bool active() const { return active_; }
    void setActive(bool active) { active_ = active; }
    // Null while the rule is armed: never fired, or re-armed since.
    const QDateTime& lastTimeFired() const { return lastTimeFired_; }
    void setLastTimeFired(const QDateTime& lastTimeFired) { lastTimeFired_ = lastTimeFired; }
    // In the unit the sensor's values are shown in when it was set.
    std::optional<double> threshold() const { return threshold_; }
    void setThreshold(std::optional<double> threshold) { threshold_ = threshold; }

    // Seconds between repeated notifications; 0 without repeat.
    qint64 repeatDelays() const;
    // Whether a value in the display unit, rounded to the nearest integer with halves away from
    // zero, reaches the threshold. A rule without threshold is never met.
    bool isMetByValue(double convertedValue) const;
    // The stored row the rule watches, from this process's sensor data store; null for
    // "any-sensor" or a key without a row. Main thread only.
    std::shared_ptr<KRSensorEntity> sensor() const;

    bool isEqual(const KRNotification& other) const { return identifier_ == other.identifier_; }

private:
    QString identifier_;
    QString name_;
    unsigned sourceType_ = 0;
    unsigned repeatMode_ = 0;
    bool active_ = false;
    QDateTime lastTimeFired_;
    std::optional<double> threshold_;
};
