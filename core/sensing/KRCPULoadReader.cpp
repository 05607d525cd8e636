/*
 * Turns cumulative processor tick counters into shares of use. A read takes the per-core counters
 * first, then builds the published core list and the efficiency and performance means from them,
 * and last adds the machine-wide shares. The counters of the previous reading are kept as the base
 * for the next difference, and the response persists too, so a failed query leaves earlier figures
 * in place.
 */
#include "core/sensing/KRCPULoadReader.h"

#include "core/sensing/KRSystemDevice.h"

KRCPULoadReader::KRCPULoadReader()
    : KRCPULoadReader(KRSystemDevice::device().cpuInfo()->coreList,
                      KRSystemDevice::device().cpuInfo()->hasHyperthreadingCores,
                      KRHostStatistics()) {}

KRCPULoadReader::KRCPULoadReader(std::vector<KRCPUCore> cores, bool hasHyperthreadingCores,
                                 KRHostStatistics statistics)
    : statistics_(std::move(statistics)), cores_(std::move(cores)),
      hasHyperthreadingCores_(hasHyperthreadingCores) {}

void KRCPULoadReader::read() {
    KRCPULoadInfo result;
    {
        // The lock covers the counters and the response for the whole sequence. The result is
        // copied out so that delivery happens after the lock is released.
        std::lock_guard lock(cpuUsageLock_);
        readPerCoreLoadInfo();
        adjustUsagePerCore();
        calculateEPCoreUsage();
        readOverallLoadInfo();
        result = response_;
    }
    deliver(result);
}

void KRCPULoadReader::readPerCoreLoadInfo() {
    if (cores_.empty()) {
        return;
    }
    auto current = statistics_.processorLoad();
    // Returning before the clear keeps the last usages and counters, so the next successful
    // reading covers the longer span.
    if (!current) {
        return;
    }
    usagePerCore_.clear();
    const bool hasPrevious = !prevCpuInfo_.empty();
    for (std::size_t i = 0; i < cores_.size() && i < current->size(); ++i) {
        const auto& now = (*current)[i];
        // From boot on the first reading; afterwards unsigned 32-bit differences, so a counter
        // that wrapped still gives its true difference.
        double inUse = static_cast<double>(now.user) + now.system + now.nice;
        double idle = now.idle;
        if (hasPrevious && i < prevCpuInfo_.size()) {
            const auto& before = prevCpuInfo_[i];
            // Unsigned subtraction handles the wrap: from 4294967290 to 10 gives 16.
            const std::uint32_t used =
                (now.user - before.user) + (now.system - before.system) + (now.nice - before.nice);
            inUse = used;
            idle = static_cast<std::uint32_t>(now.idle - before.idle);
        }
        const double total = inUse + idle;
        usagePerCore_.push_back({total > 0 ? inUse / total : 0.0, cores_[i]});
    }
    prevCpuInfo_ = std::move(*current);
}

void KRCPULoadReader::adjustUsagePerCore() {
    if (!hasHyperthreadingCores_) {
        response_.usagePerCore = usagePerCore_;
        return;
    }
    // Two logical processors per physical core: one mean per consecutive pair.
    std::vector<KRCPUCoreUsage> pairs;
    // Usages 0.2 and 0.6 become one entry of 0.4 under the first core of the pair; an unpaired
    // last entry is dropped.
    for (std::size_t i = 0; i + 1 < usagePerCore_.size(); i += 2) {
        pairs.push_back(
            {(usagePerCore_[i].usage + usagePerCore_[i + 1].usage) / 2, usagePerCore_[i].cpuCore});
    }
    response_.usagePerCore = std::move(pairs);
}

void KRCPULoadReader::calculateEPCoreUsage() {
    double sums[2] = {0, 0};
    int counts[2] = {0, 0};
    for (const KRCPUCore& core : cores_) {
        if (core.type != KRCPUCoreTypeEfficiency && core.type != KRCPUCoreTypePerformance) {
            continue;
        }
        const int kind = core.type == KRCPUCoreTypeEfficiency ? 0 : 1;
        // The core id indexes the unpaired usages, not the published list. A core without a
        // reading adds 0 but still counts, so 0.5 and a missing one average 0.25.
        const bool listed =
            core.coreId >= 0 && static_cast<std::size_t>(core.coreId) < usagePerCore_.size();
        sums[kind] += listed ? usagePerCore_[static_cast<std::size_t>(core.coreId)].usage : 0;
        ++counts[kind];
    }
    response_.usageECores = counts[0] ? std::optional(sums[0] / counts[0]) : std::nullopt;
    response_.usagePCores = counts[1] ? std::optional(sums[1] / counts[1]) : std::nullopt;
}

void KRCPULoadReader::readOverallLoadInfo() {
    const auto now = statistics_.hostLoad();
    if (!now) {
        return;
    }
    const std::uint32_t du = now->user - previousCPULoadInfo_.user;
    const std::uint32_t ds = now->system - previousCPULoadInfo_.system;
    const std::uint32_t di = now->idle - previousCPULoadInfo_.idle;
    const std::uint32_t dn = now->nice - previousCPULoadInfo_.nice;
    // Nice ticks count in the total but not in totalUsage: differences of 30 user, 10 system, 50
    // idle and 10 nice give 0.3, 0.1 and 0.5, and a totalUsage of 0.4.
    const double total = static_cast<double>(du) + ds + dn + di;
    // With no ticks since the reading before, the previous shares stay.
    if (total > 0) {
        response_.systemLoad = ds / total;
        response_.userLoad = du / total;
        response_.idleLoad = di / total;
    }
    response_.totalUsage = response_.systemLoad + response_.userLoad;
    previousCPULoadInfo_ = *now;
}
