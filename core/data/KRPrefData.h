#pragma once

#include "platform/foundation/KRUserDefaults.h"

#include <QtCore/QString>
#include <QtCore/QVariant>

// The one access path to the shared defaults suite. Reads return what the suite holds now
// (nothing is cached here); every write is on disk, and so visible to the other processes,
// before the call returns.
class KRPrefData {
public:
    static constexpr const char* suiteName = "group.com.quellar.caldrix";

    KRPrefData();

    QVariant objectForKey(const QString& key) const;
    // The default is returned for an absent key, not written.
    QVariant objectForKey(const QString& key, const QVariant& defaultValue) const;
    qint64 integerForKey(const QString& key) const;
    // Null when absent or not a string.
    QString stringForKey(const QString& key) const;
    double doubleForKey(const QString& key) const;
    bool boolForKey(const QString& key) const;

    // Writes the value (an invalid QVariant removes the key); posts nothing.
    void setObject(const QVariant& value, const QString& key);
    // Writes, then with a broadcast name posts it as a distributed notification: with a value
    // the userInfo is {key: value}, with none it carries only the app mode.
    void setObject(const QVariant& value, const QString& key, const QString& broadcastName);

    KRUserDefaults& userDefaults() { return userDefaults_; }
    const KRUserDefaults& userDefaults() const { return userDefaults_; }

private:
    KRUserDefaults userDefaults_;
};
