// Time from posting a distributed notification to its delivery in the posting process, over the
// session bus (run under dbus-run-session). Includes the main-queue hop of KRNotificationUtils.
#include "core/data/KRDataManager.h"
#include "core/data/KRNotificationUtils.h"
#include "platform/foundation/KRDistributedNotificationCenter.h"
#include "platform/foundation/KRMainQueue.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEventLoop>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

class Counter : public KRDistributedNotificationObserver {
public:
    void distributedNotificationReceived(const QString&, const QVariantMap&) override { ++count; }
    long count = 0;
};

const QString benchName = QStringLiteral("KRBenchDeliveryNotification");

std::shared_ptr<Counter> counter() {
    static const auto shared = [] {
        auto c = std::make_shared<Counter>();
        KRDistributedNotificationCenter::defaultCenter().addObserver(c, benchName);
        return c;
    }();
    return shared;
}

void waitFor(long count) {
    while (counter()->count < count) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}

void PostToDelivery(benchmark::State& state) {
    const QVariantMap info{{QStringLiteral("KRUpdateIntervalKey"), 5}};
    for (auto _ : state) {
        const long expected = counter()->count + 1;
        KRNotificationUtils::postGlobalNotification(benchName, info);
        waitFor(expected);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(PostToDelivery)->Unit(benchmark::kMicrosecond);

// A burst of posts, as a sample's save and its alerts make: time until the last one arrives.
void BurstOfTenToLastDelivery(benchmark::State& state) {
    for (auto _ : state) {
        const long expected = counter()->count + 10;
        for (int i = 0; i < 10; ++i) {
            KRNotificationUtils::postGlobalNotification(benchName, {{QStringLiteral("i"), i}});
        }
        waitFor(expected);
    }
    state.SetItemsProcessed(state.iterations() * 10);
}
BENCHMARK(BurstOfTenToLastDelivery)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    KRDataManager::setupWithAppMode(KRAppModeMain);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
