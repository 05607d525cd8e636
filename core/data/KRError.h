#pragma once

#include <QtCore/QString>
#include <QtCore/QVariantMap>

// The domain of every error the system makes.
inline const QString KRErrorDomain = QStringLiteral("com.orvenlab");

// The system's error codes; any other code carries the general message.
enum KRErrorCode : long {
    KRErrorCodeAddFanCondition = 1,
    KRErrorCodeInvalidSensorKey = 2,
    KRErrorCodeDuplicatedSensor = 3,
    KRErrorCodeCannotRemoveDefaultSensor = 4,
    KRErrorCodeInvalidInputData = 5,
};

// An error value: domain, code and a user-info map holding its localised description.
class KRError {
public:
    static inline const QString LocalizedDescriptionKey = QStringLiteral("NSLocalizedDescription");

    // An error in KRErrorDomain with the message, or the localised general message when the
    // message is null.
    static KRError errorWithCode(long code, const QString& message);
    // An error with the localised message of the code.
    static KRError errorWithCode(long code);

    const QString& domain() const { return domain_; }
    long code() const { return code_; }
    const QVariantMap& userInfo() const { return userInfo_; }
    QString localizedDescription() const;

private:
    KRError(long code, const QString& message);

    QString domain_;
    long code_;
    QVariantMap userInfo_;
};
