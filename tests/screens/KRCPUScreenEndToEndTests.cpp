#include "app/screens/KRCPUViewController.h"
#include "core/data/KRDataManager.h"
#include "core/monitoring/KRCPUMonitor.h"
#include "core/sensing/KRSystemDevice.h"
#include "platform/ui/KRNibRegistry.h"
#include "tests/data/KRPrivateSessionBus.h"
#include "tests/foundation/KRTestWait.h"

#include <QtCore/QDateTime>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

// The update interval of the default setting.
constexpr int kIntervalSeconds = 2;

// Work on every processor of this machine until told to stop.
class BusyLoop {
public:
    BusyLoop() {
        const unsigned count = std::max(1u, std::thread::hardware_concurrency());
        for (unsigned i = 0; i < count; ++i) {
            threads_.emplace_back([this] {
                volatile unsigned long long spin = 0;
                while (!stop_.load(std::memory_order_relaxed)) {
                    spin = spin + 1;
                }
            });
        }
    }
    ~BusyLoop() {
        stop_ = true;
        for (std::thread& thread : threads_) {
            thread.join();
        }
    }

private:
    std::atomic<bool> stop_{false};
    std::vector<std::thread> threads_;
};

TEST(KRCPUScreenEndToEnd, TheRingAndTheBarsFollowARealLoad) {
    // An Apple Silicon Mac, so its cores have bars; their readings are this machine's.
    setenv("KELVARA_MACHINE", "MacBookPro17,1", 1);
    KRPrivateSessionBus bus;
    ASSERT_TRUE(bus.isValid());
    KRDataManager::setupWithAppMode(KRAppModeMain);
    // The main application's monitor at its start, every 2 s.
    const auto monitor = KRCPUMonitor::shared();
    monitor->setup();
    monitor->start();

    auto widget = KRNibRegistry::shared().instantiateController(
        KRCPUViewController::kStoryboardName, KRCPUViewController::kIdentifier);
    auto* screen = qobject_cast<KRCPUViewController*>(widget.get());
    ASSERT_TRUE(screen);
    screen->resize(960, 660);
    screen->setAttribute(Qt::WA_DontShowOnScreen);
    screen->show();
    const std::size_t cores = KRSystemDevice::device().cpuInfo()->coreList.size();
    ASSERT_EQ(cores, 8u);
    ASSERT_TRUE(krWaitUntil([&] {
        return screen->usageView()->usageChartView()->value().has_value() &&
               screen->usagePerCoreView()->barChartView()->values().size() ==
                   std::min<std::size_t>(cores, std::thread::hardware_concurrency());
    }));

    // With every processor busy, the shown total and each core's bar rise to nearly full within
    // a few readings, whatever else runs here; at least two readings wholly within the load.
    BusyLoop load;
    const double loadStart = QDateTime::currentMSecsSinceEpoch() / 1000.0;
    const auto busy = [&] {
        // A reading that began after the load did.
        const auto& items = monitor->loadInfoItems();
        if (items.empty() ||
            items.back().timeInterval < loadStart + static_cast<double>(kIntervalSeconds)) {
            return false;
        }
        const auto total = screen->usageView()->usageChartView()->value();
        const auto& bars = screen->usagePerCoreView()->barChartView()->values();
        return total && *total >= 0.8 && !bars.empty() &&
               std::all_of(bars.begin(), bars.end(),
                           [](const KRBarValue& bar) { return bar.value >= 0.6; });
    };
    EXPECT_TRUE(krWaitUntil(busy, std::chrono::seconds(30)))
        << "total " << screen->usageView()->usageChartView()->value().value_or(-1);
    EXPECT_EQ(screen->usageView()->userView()->valueField()->text().endsWith('%'), true);
    monitor->stop();
}

} // namespace
