#include "tools/screens-gallery/KRCPULoadHistory.h"

#include "core/data/KRDataManager.h"
#include "core/monitoring/KRCPUMonitor.h"
#include "core/sensing/KRCPUAverageReader.h"
#include "core/sensing/KRCPULoadReader.h"
#include "core/sensing/KRCPUProcessReader.h"
#include "core/sensing/KRSystemDevice.h"
#include "platform/foundation/KRMainQueue.h"

#include <algorithm>
#include <cmath>

namespace {

// A calm, repeatable minute of use: a slow swell with the system at about a third of the user
// share, each core on a phase of its own, the efficiency cores busier than the others.
KRCPULoadInfo reading(int step, const std::vector<KRCPUCore>& cores) {
    const double wave = 0.5 + 0.5 * std::sin(step / 4.0) * std::cos(step / 11.0);
    KRCPULoadInfo info;
    info.userLoad = 0.14 + 0.22 * wave;
    info.systemLoad = 0.05 + 0.07 * (1 - wave);
    info.idleLoad = 1 - info.userLoad - info.systemLoad;
    info.totalUsage = info.userLoad + info.systemLoad;
    double sums[2] = {0, 0};
    int counts[2] = {0, 0};
    for (std::size_t i = 0; i < cores.size(); ++i) {
        const bool efficiency = cores[i].type == KRCPUCoreTypeEfficiency;
        const double phase = 0.5 + 0.5 * std::sin(step / 3.0 + static_cast<double>(i) * 1.3);
        const double usage = std::clamp(
            info.totalUsage * (efficiency ? 1.5 : 0.8) + 0.25 * (phase - 0.5), 0.02, 1.0);
        info.usagePerCore.push_back({usage, cores[i]});
        sums[efficiency ? 0 : 1] += usage;
        ++counts[efficiency ? 0 : 1];
    }
    if (counts[0] > 0) {
        info.usageECores = sums[0] / counts[0];
    }
    if (counts[1] > 0) {
        info.usagePCores = sums[1] / counts[1];
    }
    return info;
}

} // namespace

KRCPULoadHistory::KRCPULoadHistory()
    : clock_(std::make_shared<Clock>(
          Clock{QDateTime::currentDateTimeUtc().addSecs(-(kHistorySeconds + kReadingSeconds))})) {
    KRDataManager& manager = KRDataManager::shared();
    // No settings store: no timers, so the readings played are the only load readings.
    monitor_ = KRCPUMonitor::create(
        {manager.cpuDataStore(), nullptr, std::make_shared<KRCPULoadReader>(),
         std::make_shared<KRCPUProcessReader>(), std::make_shared<KRCPUAverageReader>(),
         [clock = clock_] { return clock->now; }});
    monitor_->setup();
}

void KRCPULoadHistory::play() {
    const auto cores = KRSystemDevice::device().cpuInfo()->coreList;
    for (int step = 0; step <= kHistorySeconds / kReadingSeconds; ++step) {
        clock_->now = clock_->now.addSecs(kReadingSeconds);
        monitor_->readerDidReadWithResult(*monitor_->loadReader(), reading(step, cores));
        KRMainQueue::drain();
    }
}
