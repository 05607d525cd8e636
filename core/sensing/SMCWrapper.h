#pragma once

#include "core/data/KRError.h"
#include "core/sensing/KRSensor.h"
#include "platform/iokit/KRSMCKey.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <memory>
#include <optional>
#include <vector>

// Told about every failed read or conversion of a key.
class SMCWrapperDelegate {
public:
    virtual ~SMCWrapperDelegate() = default;
    virtual void smcReadValueFailedWithError(const KRError& error) = 0;
};

// A share of the process's SMC connection: the first live wrapper opens it, the last one
// released closes it. Enumerates the SMC's sensor keys once, finds the fans, reads keys as
// numbers or text and builds the raw sensor list (fans first), named by their keys. One owner
// uses a wrapper on one thread at a time; wrappers on different threads may run at once.
class SMCWrapper {
public:
    // Fan numbers 0 to 19 have a key character; the fan count is clamped to it.
    static constexpr unsigned long MaximumFans = KRSMCKey::FanNumberCount;
    // The most indexes a key table is walked for; real tables hold a few thousand keys.
    static constexpr double MaximumKeys = 65535;

    SMCWrapper();
    ~SMCWrapper();
    SMCWrapper(const SMCWrapper&) = delete;
    SMCWrapper& operator=(const SMCWrapper&) = delete;

    std::shared_ptr<SMCWrapperDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<SMCWrapperDelegate>& delegate) { delegate_ = delegate; }

    // The sensor keys found by the last enumeration that found any.
    const QStringList& cachedAllSensorKeys() const { return cachedAllSensorKeys_; }

    // The SMC's sensor keys ("T", "V", "P", "I") in key-table order.
    QStringList getAllSensorKeys();
    // The raw sensor list, made anew: fans first, then every sensor key that reads.
    std::vector<std::shared_ptr<KRSensor>> getAllSensors();
    // For a fan the speed of the fan numbered by the key ("0", "1", ...), always a number; for
    // any other type the key's decoded value.
    std::optional<double> getSensorValueByKey(const QString& key, KRSensorType type);

    unsigned long numberOfFans();
    double speedOfFan(unsigned long fan);
    double safeMinimumSpeedOfFan(unsigned long fan);
    double safeMaximumSpeedOfFan(unsigned long fan);
    // The fan's own description, or "Fan <number + 1>" when it has none.
    QString descriptionOfFan(unsigned long fan);

    // The key's decoded value; nothing (and the delegate told) when it fails to read or decode.
    std::optional<double> rawValueByKey(const QString& key);
    // The key's bytes as text, without blanks and control bytes; null on failure.
    QString rawStringValueByKey(const QString& key);

    void handleFailedWithErrMsg(const KRError& error);

    // Writes the value (lower-case hexadecimal, two digits per byte) to the key by running the
    // installed SMC tool once, without a shell, and waiting for it; whether it exited with 0.
    // Without a tool at the installed path nothing is run.
    bool setExternalValue(const QString& value, const QString& key);

private:
    // The value of a fan key; 0 for a fan number without a key character.
    double fanValue(const char* format, unsigned long fan);

    std::weak_ptr<SMCWrapperDelegate> delegate_;
    QStringList cachedAllSensorKeys_;
};
