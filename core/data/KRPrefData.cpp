/*
 * Forwards typed reads to the shared defaults and funnels both kinds of write through one setter
 * that synchronizes. The broadcasting setter builds on it, so a process that hears the
 * notification finds the value already stored.
 */
#include "core/data/KRPrefData.h"

#include "core/data/KRNotificationUtils.h"

KRPrefData::KRPrefData() : userDefaults_(QString::fromLatin1(suiteName)) {}

QVariant KRPrefData::objectForKey(const QString& key) const {
    return userDefaults_.objectForKey(key);
}

QVariant KRPrefData::objectForKey(const QString& key, const QVariant& defaultValue) const {
    const QVariant value = userDefaults_.objectForKey(key);
    // Validity, not truth, decides: a stored false or 0 is returned even when the default is true.
    return value.isValid() ? value : defaultValue;
}

qint64 KRPrefData::integerForKey(const QString& key) const {
    return userDefaults_.integerForKey(key);
}

QString KRPrefData::stringForKey(const QString& key) const {
    return userDefaults_.stringForKey(key);
}

double KRPrefData::doubleForKey(const QString& key) const {
    return userDefaults_.doubleForKey(key);
}

bool KRPrefData::boolForKey(const QString& key) const {
    return userDefaults_.boolForKey(key);
}

void KRPrefData::setObject(const QVariant& value, const QString& key) {
    userDefaults_.setObject(value, key);
    userDefaults_.synchronize();
}

void KRPrefData::setObject(const QVariant& value, const QString& key,
                           const QString& broadcastName) {
    setObject(value, key);
    if (broadcastName.isEmpty()) {
        return;
    }
    // After a removal there is no value to send, so the userInfo goes out without an entry for the
    // key.
    if (value.isValid() && !value.isNull()) {
        KRNotificationUtils::postGlobalNotification(broadcastName, QVariantMap{{key, value}});
    } else {
        KRNotificationUtils::postGlobalNotification(broadcastName);
    }
}
