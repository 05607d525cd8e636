#include "core/sensing/KRBatteryInfo.h"

#include <algorithm>
#include <cmath>
#include <limits>

std::int64_t KRBatteryInfo::health() const {
    if (designedCapacity <= 0 || maxCapacity < 0) {
        return 0;
    }
    const double share = std::trunc(static_cast<double>(maxCapacity) * 100.0 /
                                    static_cast<double>(designedCapacity));
    // A share outside 32 bits is a damaged reading rather than a healthy battery.
    if (!std::isfinite(share) || share > std::numeric_limits<std::int32_t>::max()) {
        return 0;
    }
    return std::clamp<std::int64_t>(static_cast<std::int64_t>(share), 0, 100);
}
