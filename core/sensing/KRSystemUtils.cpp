/*
 * Runs command-line tools and converts raw sysctl bytes into text or numbers. The numeric readers
 * share one helper, and failed sysctl reads come back as an empty string or 0 instead of an error.
 */
#include "core/sensing/KRSystemUtils.h"

#include "platform/foundation/KRTask.h"

#include <cstdint>
#include <cstring>

namespace {

// Accepts signed integers of four or eight bytes; a missing value or another size gives 0.
double number(const QString& name, const KRSysctl& sysctl) {
    const auto value = sysctl.value(name);
    if (!value) {
        return 0;
    }
    if (value->size() == 4) {
        std::int32_t result = 0;
        std::memcpy(&result, value->constData(), sizeof result);
        return result;
    }
    if (value->size() == 8) {
        std::int64_t result = 0;
        std::memcpy(&result, value->constData(), sizeof result);
        return static_cast<double>(result);
    }
    return 0;
}

} // namespace

std::optional<QString> KRSystemUtils::readDataByPath(const QString& path,
                                                     const QStringList& arguments,
                                                     std::optional<KRError>* error,
                                                     std::chrono::milliseconds timeLimit) {
    KRTask task(path, arguments);
    task.setTimeLimit(timeLimit);
    const KRTaskResult result = task.run();
    QString message;
    if (!result.launched) {
        message = result.launchError;
    } else if (result.timedOut) {
        message = QStringLiteral("%1 did not finish in time").arg(path);
    } else {
        const QString output = QString::fromUtf8(result.standardOutput);
        const QString errorText = QString::fromUtf8(result.standardError);
        // Success means some output and nothing on standard error; a single warning there discards
        // the output. The exit status is not consulted.
        if (!output.isEmpty() && errorText.isEmpty()) {
            return output;
        }
        message = errorText.isEmpty() ? QString() : errorText;
    }
    // Written on failure alone, so after a success the caller's variable keeps its earlier
    // content. The message is empty when the tool printed nothing.
    if (error) {
        *error = KRError::errorWithCode(1, message);
    }
    return std::nullopt;
}

const KRSysctl& KRSystemUtils::host() {
    static const KRSysctl sysctl;
    return sysctl;
}

QString KRSystemUtils::sysctlNSStringForKey(const QString& name, const KRSysctl& sysctl) {
    const auto value = sysctl.value(name);
    if (!value || value->isEmpty()) {
        return QStringLiteral("");
    }
    // A C string: the text ends at the first NUL byte.
    return QString::fromUtf8(value->constData(), qstrnlen(value->constData(), value->size()));
}

float KRSystemUtils::sysctlFloatForKey(const QString& name, const KRSysctl& sysctl) {
    // Float has 24 significant bits, so larger integers are rounded: 16777217 becomes 16777216.
    return static_cast<float>(number(name, sysctl));
}

double KRSystemUtils::sysctlDoubleForKey(const QString& name, const KRSysctl& sysctl) {
    return number(name, sysctl);
}
