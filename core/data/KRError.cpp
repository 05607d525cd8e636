/*
 * Builds error values that share one domain, turning the code into a localisation key and keeping
 * the resolved text in the user-info map. The text is looked up when the error is made, so a later
 * change of language leaves an existing error as it is.
 */
#include "core/data/KRError.h"

#include "core/data/KRLocalized.h"

namespace {

const char* messageKeyForCode(long code) {
    switch (code) {
    case KRErrorCodeAddFanCondition:
        return "add-fan-condition-alert-message";
    case KRErrorCodeInvalidSensorKey:
        return "invalid-sensor-key-alert-message";
    case KRErrorCodeDuplicatedSensor:
        return "duplicated-sensor-alert-message";
    case KRErrorCodeCannotRemoveDefaultSensor:
        return "cannot-remove-default-sensor-alert-message";
    case KRErrorCodeInvalidInputData:
        return "invalid-input-data-alert-message";
    default:
        return "general-error-alert-message";
    }
}

} // namespace

KRError::KRError(long code, const QString& message)
    : domain_(KRErrorDomain), code_(code), userInfo_{{LocalizedDescriptionKey, message}} {}

KRError KRError::errorWithCode(long code, const QString& message) {
    // An empty message that is not null passes this test and is kept as given.
    if (message.isNull()) {
        return KRError(code, KRLocalized::string(QStringLiteral("general-error-alert-message")));
    }
    return KRError(code, message);
}

KRError KRError::errorWithCode(long code) {
    return KRError(code, KRLocalized::string(QString::fromLatin1(messageKeyForCode(code))));
}

QString KRError::localizedDescription() const {
    return userInfo_.value(LocalizedDescriptionKey).toString();
}
