#pragma once

#include "core/monitoring/KRBaseMonitorDelegate.h"
#include "core/sensing/KRCPULoadInfo.h"
#include "core/sensing/KRCPUProcess.h"

#include <array>
#include <vector>

// Told on the main thread, after the monitor stored the reading. Each method is optional.
class KRCPUMonitorDelegate : public virtual KRBaseMonitorDelegate {
public:
    virtual void cpuMonitorDidReadTopProcesses(const std::vector<KRCPUProcess>&) {}
    virtual void cpuMonitorDidReadLoadInfo(const KRCPULoadInfo&) {}
    // The 1-, 5- and 15-minute load averages.
    virtual void cpuMonitorDidReadLoadAverage(const std::array<double, 3>&) {}
};
