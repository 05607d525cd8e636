/*
 * Reads SMC keys through the process-wide connection, which live wrappers share by a count kept
 * under one mutex. Numeric reads pass through rawValueByKey and text reads through
 * rawStringValueByKey; both send their failures to the delegate, which is held weakly. The fan
 * methods build a key from a format and the fan number, while getAllSensors joins the fans with
 * the keys found by getAllSensorKeys, whose result is cached per wrapper. Writing goes another
 * way: setExternalValue runs a separate tool and does not use the connection.
 */
#include "core/sensing/SMCWrapper.h"

#include "core/data/KRFileManagerExtension.h"
#include "core/sensing/SMC.h"
#include "platform/foundation/KRTask.h"
#include "platform/iokit/KRSMCKey.h"

#include <QtCore/QByteArray>
#include <QtCore/QFileInfo>

#include <algorithm>
#include <mutex>

namespace {

// Open and close happen under the same lock as the count, so a release on one thread never
// closes a connection that another thread has just opened.
std::mutex wrapperMutex;
// Counts wrappers, not successful opens: after a failed open, later wrappers do not try again
// until the count has returned to 0.
int liveWrappers = 0;

// Cuts a longer key to four characters; a shorter one stays short, which SMCReadKey accepts.
QByteArray smcKey(const QString& key) {
    return key.left(4).toLatin1();
}

// Indexes FanNumbers unchecked, so callers must first make sure that fan is below MaximumFans. The
// format must hold exactly one %c.
QString fanKey(const char* format, unsigned long fan) {
    return QString::asprintf(format, KRSMCKey::FanNumbers[fan]);
}

} // namespace

SMCWrapper::SMCWrapper() {
    std::lock_guard lock(wrapperMutex);
    if (liveWrappers++ == 0) {
        // A failed open is printed by SMCOpen; the reads then fail and are reported.
        SMCOpen();
    }
}

SMCWrapper::~SMCWrapper() {
    std::lock_guard lock(wrapperMutex);
    if (--liveWrappers == 0) {
        SMCClose();
    }
}

// Locking the weak pointer keeps the delegate alive during the call; if it is already gone, the
// error is dropped.
void SMCWrapper::handleFailedWithErrMsg(const KRError& error) {
    if (const auto delegate = delegate_.lock()) {
        delegate->smcReadValueFailedWithError(error);
    }
}

bool SMCWrapper::setExternalValue(const QString& value, const QString& key) {
    const QString tool = KRFileManagerExtension::smcExePath();
    if (tool.isEmpty() || !QFileInfo::exists(tool)) {
        return false;
    }
    const KRTaskResult result =
        KRTask(tool, {QStringLiteral("-k"), key, QStringLiteral("-w"), value}).run();
    // All three are needed: a tool that never started or was stopped by the time limit has not
    // confirmed the write, whatever its exit status holds.
    return result.launched && !result.timedOut && result.exitStatus == 0;
}

// An empty value converts to 0 and is returned as a reading, not as a failure.
std::optional<double> SMCWrapper::rawValueByKey(const QString& key) {
    SMCValue value;
    QString message;
    if (SMCReadKey(smcKey(key).constData(), value) != kIOReturnSuccess) {
        message = QStringLiteral("[SMCWrapper] Read (%1) failed").arg(key);
    } else {
        const float number = SMCConvertValueToNumber(value);
        if (number != -1.0f) {
            return static_cast<double>(number);
        }
        message = QStringLiteral("[SMCWrapper] Convert (%1) failed: val:%2 size-%3")
                      .arg(key, QString::fromLatin1(value.dataType, 4))
                      .arg(value.dataSize);
    }
    handleFailedWithErrMsg(KRError::errorWithCode(1, message));
    return std::nullopt;
}

QString SMCWrapper::rawStringValueByKey(const QString& key) {
    SMCValue value;
    // Unlike in rawValueByKey, a value of size 0 counts as a failure here.
    if (SMCReadKey(smcKey(key).constData(), value) != kIOReturnSuccess || value.dataSize == 0) {
        handleFailedWithErrMsg(
            KRError::errorWithCode(1, QStringLiteral("[SMCWrapper] Read (%1) failed").arg(key)));
        return QString();
    }
    // Never past the 32 value bytes, whatever size the SMC reports.
    const auto size = std::min<std::uint32_t>(value.dataSize, sizeof(value.bytes));
    // Starts empty but not null, so a value holding only blanks differs from a failed read, which
    // returns a null string.
    QString text = QLatin1String("");
    for (std::uint32_t i = 0; i < size; ++i) {
        // The bytes are unsigned, so those from 0x80 up are kept as Latin-1 characters; 0x4C 0x20
        // 0x48 becomes "LH".
        if (value.bytes[i] >= 0x21) {
            text += QLatin1Char(static_cast<char>(value.bytes[i]));
        }
    }
    return text;
}

QStringList SMCWrapper::getAllSensorKeys() {
    // An empty result is not treated as cached, so the next call walks the key table again.
    if (!cachedAllSensorKeys_.isEmpty()) {
        return cachedAllSensorKeys_;
    }
    const double reported = rawValueByKey(QStringLiteral("#KEY")).value_or(0);
    // A broken count (negative, not a number, or beyond any real key table) is neither
    // converted blindly nor walked for billions of indexes.
    const auto count =
        reported > 0 ? static_cast<std::uint32_t>(std::min(reported, MaximumKeys)) : 0u;
    QStringList keys;
    for (std::uint32_t i = 0; i < count; ++i) {
        SMCValue value;
        // An index that fails is skipped without telling the delegate, and the walk goes on.
        if (SMCReadKeyByIndex(i, value) != kIOReturnSuccess) {
            continue;
        }
        const char first = value.key[0];
        const bool isSensorKey = first == 'T' || first == 'V' || first == 'P' || first == 'I';
        if (isSensorKey && SMCConvertValueToNumber(value) != -1.0f) {
            keys.append(QString::fromLatin1(value.key, 4));
        }
    }
    cachedAllSensorKeys_ = keys;
    return keys;
}

unsigned long SMCWrapper::numberOfFans() {
    const double count = rawValueByKey(QStringLiteral("FNum")).value_or(0);
    // Written as a negation so that a count that is not a number also gives 0.
    if (!(count > 0)) {
        return 0;
    }
    return count >= MaximumFans ? MaximumFans : static_cast<unsigned long>(count);
}

double SMCWrapper::fanValue(const char* format, unsigned long fan) {
    // Fan 20 and above gives 0 with no read and no report to the delegate.
    if (fan >= MaximumFans) {
        return 0;
    }
    return rawValueByKey(fanKey(format, fan)).value_or(0);
}

double SMCWrapper::speedOfFan(unsigned long fan) {
    return fanValue("F%cAc", fan);
}

double SMCWrapper::safeMinimumSpeedOfFan(unsigned long fan) {
    return fanValue("F%cMn", fan);
}

double SMCWrapper::safeMaximumSpeedOfFan(unsigned long fan) {
    return fanValue("F%cMx", fan);
}

QString SMCWrapper::descriptionOfFan(unsigned long fan) {
    const QString fallback = QStringLiteral("Fan %1").arg(fan + 1);
    if (fan >= MaximumFans) {
        return fallback;
    }
    const QString text = rawStringValueByKey(fanKey("F%cID", fan));
    // A failed read and a blank description both end in the fallback, so fan 0 becomes "Fan 1".
    return text.isEmpty() ? fallback : text;
}

std::optional<double> SMCWrapper::getSensorValueByKey(const QString& key, KRSensorType type) {
    if (type == KRSensorTypeFan) {
        bool isNumber = false;
        const long fan = key.toLong(&isNumber);
        // A key that is negative or not a number gives 0.0 rather than nothing.
        return isNumber && fan >= 0 ? speedOfFan(static_cast<unsigned long>(fan)) : 0.0;
    }
    return rawValueByKey(key);
}

std::vector<std::shared_ptr<KRSensor>> SMCWrapper::getAllSensors() {
    std::vector<std::shared_ptr<KRSensor>> sensors;
    const unsigned long fans = numberOfFans();
    for (unsigned long i = 0; i < fans; ++i) {
        const QString description = descriptionOfFan(i);
        // The fan's key is its plain number, the form getSensorValueByKey parses back for later
        // reads.
        sensors.push_back(KRSensor::instanceWithKey(
            QString::number(i), description, description, speedOfFan(i), safeMinimumSpeedOfFan(i),
            safeMaximumSpeedOfFan(i), KRSensorTypeFan, KRSensorGroupFan, KRSensorPlatformAll,
            KRSensorSourceSMC, false));
    }
    for (const QString& key : getAllSensorKeys()) {
        KRSensorType type = KRSensorTypeTemperature;
        // at(0) is safe because getAllSensorKeys keeps only four-character keys starting with T,
        // V, P or I; T falls to the default, temperature.
        switch (key.at(0).toLatin1()) {
        case 'V':
            type = KRSensorTypeVoltage;
            break;
        case 'P':
            type = KRSensorTypePower;
            break;
        case 'I':
            type = KRSensorTypeCurrent;
            break;
        default:
            break;
        }
        // Read afresh, since the key list may be cached; a key that fails now is left out of this
        // list but stays in the cache.
        const auto value = rawValueByKey(key);
        if (!value) {
            continue;
        }
        sensors.push_back(KRSensor::instanceWithKey(
            key, key, key, *value, 0, type == KRSensorTypeTemperature ? 110 : 0, type,
            KRSensorGroupOther, KRSensorPlatformAll, KRSensorSourceSMC, false));
    }
    return sensors;
}
