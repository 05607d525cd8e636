#pragma once

#include "core/sensing/KRCPUCoreUsage.h"

#include <optional>
#include <vector>

// One processor load reading: machine-wide shares from 0 to 1 since the reading before, the
// usage of each listed core and the means of the efficiency and the performance cores (none
// when the machine has no core of that kind).
struct KRCPULoadInfo {
    double totalUsage = 0;
    std::vector<KRCPUCoreUsage> usagePerCore;
    std::optional<double> usageECores;
    std::optional<double> usagePCores;
    double systemLoad = 0;
    double userLoad = 0;
    double idleLoad = 0;
};
