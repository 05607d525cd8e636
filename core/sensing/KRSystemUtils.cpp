#include "core/sensing/KRSystemUtils.h"

#include <cstdint>
#include <cstring>

namespace {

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
    return static_cast<float>(number(name, sysctl));
}

double KRSystemUtils::sysctlDoubleForKey(const QString& name, const KRSysctl& sysctl) {
    return number(name, sysctl);
}
