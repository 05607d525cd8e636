/*
 * Times saving one round of sensor updates to a temporary database, with and without new graph
 * points. Both benchmarks share one routine, which inserts and saves a hundred sensors untimed,
 * then changes every row and saves in each timed pass. With graph points the database grows by a
 * hundred points per pass, so later passes work on a longer history.
 */
#include "core/data/KRCoreDataStack.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QTemporaryDir>
#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr int kSensors = 100;

// One sample as the helper stores it: every sensor row gets a new value, then the view context
// is saved; with graph points, each sensor also gets a point appended to its history.
void saveSample(benchmark::State& state, bool withGraphPoints) {
    // Declared before the stack so that the directory is deleted only after the stack is gone.
    QTemporaryDir dir;
    KRCoreDataStack stack(QStringLiteral(":/Database.momd"),
                          dir.filePath(QStringLiteral("Database.sqlite")), true);
    const auto context = stack.viewContext();
    std::vector<std::shared_ptr<KRStoreObject>> sensors;
    for (int i = 0; i < kSensors; ++i) {
        auto sensor = stack.insertNewObjectOf(QStringLiteral("Sensor"), context);
        sensor->setValue(QStringLiteral("key"), QStringLiteral("T%1").arg(i));
        sensors.push_back(sensor);
    }
    // Saves the inserts up front, so the timed saves see these rows as updates.
    stack.saveViewContext();
    double value = 0;
    for (auto _ : state) {
        // A new value on every pass, 0.5, then 1.0, then 1.5, gives each row a real change to
        // save.
        value += 0.5;
        for (const auto& sensor : sensors) {
            sensor->setValue(QStringLiteral("value"), value);
            if (withGraphPoints) {
                auto point = stack.insertNewObjectOf(QStringLiteral("GraphPoint"), context);
                point->setValue(QStringLiteral("pointY"), value);
                point->setObject(QStringLiteral("sensor"), sensor);
            }
        }
        stack.saveViewContext();
    }
    // One item is one saved sample, not one row.
    state.SetItemsProcessed(state.iterations());
    state.counters["rows"] = kSensors;
}

void BM_SaveHundredUpdatedRows(benchmark::State& state) {
    saveSample(state, false);
}
void BM_SaveHundredUpdatedRowsWithGraphPoints(benchmark::State& state) {
    saveSample(state, true);
}

} // namespace

BENCHMARK(BM_SaveHundredUpdatedRows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveHundredUpdatedRowsWithGraphPoints)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
