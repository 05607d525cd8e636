#include "core/sensing/KRCPUInfo.h"

#include <limits>

QString KRCPUInfo::shortBrand() const {
    return QString(brand).remove(QStringLiteral("Apple "));
}

bool KRCPUInfo::isKnownCount(std::uint64_t count) {
    // Anything beyond the signed 32-bit range is a failed query's all-bits-set in some width.
    return count > 0 &&
           count <= static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max());
}
