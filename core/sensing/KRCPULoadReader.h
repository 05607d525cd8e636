#pragma once

#include "core/sensing/KRBaseReader.h"
#include "core/sensing/KRCPUCore.h"
#include "core/sensing/KRCPULoadInfo.h"
#include "platform/host/KRHostStatistics.h"

#include <mutex>
#include <vector>

// Processor load from the kernel's tick counters: the shares of user, system and idle time
// since the previous reading, each listed core's usage and the efficiency- and performance-core
// means. `read` delivers a KRCPULoadInfo on the reading thread.
class KRCPULoadReader : public KRBaseReader {
public:
    // The running machine, with the machine description's core list.
    KRCPULoadReader();
    KRCPULoadReader(std::vector<KRCPUCore> cores, bool hasHyperthreadingCores,
                    KRHostStatistics statistics);

    void read() override;

private:
    void readPerCoreLoadInfo();
    void adjustUsagePerCore();
    void calculateEPCoreUsage();
    void readOverallLoadInfo();

    KRHostStatistics statistics_;
    std::vector<KRCPUCore> cores_;
    bool hasHyperthreadingCores_;
    // Held for a whole reading: a reading at start can overlap the timer's.
    std::mutex cpuUsageLock_;
    std::vector<KRHostStatistics::Ticks> prevCpuInfo_;
    KRHostStatistics::Ticks previousCPULoadInfo_;
    std::vector<KRCPUCoreUsage> usagePerCore_;
    KRCPULoadInfo response_;
};
