#pragma once

#include "core/sensing/KRCPUCore.h"

// One core's share of use, 0 to 1.
struct KRCPUCoreUsage {
    double usage = 0;
    KRCPUCore cpuCore;
};
