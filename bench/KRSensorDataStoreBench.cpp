/*
 * Times two steps of showing temperature sensors: fetching the visible ones from the store, and
 * turning each row into its short text and status. Each benchmark builds its own fixture before
 * its timed loop, a temporary database and settings directory with a hundred sensors in one
 * category. Both count sensors as items, so their rates compare per row.
 */
#include "core/data/KRCoreDataStack.h"
#include "core/data/KRPrefData.h"
#include "core/data/KRSensorCategoryEntity.h"
#include "core/data/KRSensorDataStore.h"
#include "core/data/KRSensorEntity.h"
#include "core/data/KRSensorFormatter.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

constexpr int kSensors = 100;

// What a refresh of the menu-bar panel asks of the store: the temperature sensors the user
// chose to see (three show settings read per sensor), then each one's short text.
class StoreFixture {
public:
    StoreFixture() {
        // Replaces any inherited value, and has to come before KRPrefData is constructed below, or
        // the settings could be looked up in the user's own directory.
        setenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config")).toLocal8Bit().constData(),
               1);
        stack = std::make_shared<KRCoreDataStack>(QStringLiteral(":/Database.momd"),
                                                  dir.filePath(QStringLiteral("Database.sqlite")),
                                                  false);
        store = std::make_shared<KRSensorDataStore>(stack, std::make_shared<KRPrefData>());
        auto category = store->createOrUpdateCategoryWithName(QStringLiteral("Temperature"),
                                                              stack->viewContext());
        category->setType(0);
        QList<std::shared_ptr<KRSensorEntity>> rows;
        for (int i = 0; i < kSensors; ++i) {
            auto row =
                store->createSensorWithKey(QStringLiteral("T%1").arg(i), stack->viewContext());
            row->setName(QStringLiteral("Sensor %1").arg(i));
            row->setGroup(1);
            // Values run from 40 to 89 and then repeat: row 49 gets 89 and row 50 gets 40 again.
            row->setValue(40 + i % 50);
            rows.append(row);
        }
        category->setSensors(rows);
        store->save();
    }

    // Declared first so that it is destroyed last, after the fixture has released the store and
    // the stack that use its files.
    QTemporaryDir dir;
    std::shared_ptr<KRCoreDataStack> stack;
    std::shared_ptr<KRSensorDataStore> store;
};

void BM_TempSensors(benchmark::State& state) {
    StoreFixture fixture;
    for (auto _ : state) {
        benchmark::DoNotOptimize(fixture.store->tempSensors());
    }
    state.SetItemsProcessed(state.iterations() * kSensors);
}

void BM_TidyStringsOfTempSensors(benchmark::State& state) {
    StoreFixture fixture;
    // Fetched once outside the loop, so the query is not part of the measured time.
    const auto rows = fixture.store->tempSensors();
    for (auto _ : state) {
        for (const auto& row : rows) {
            benchmark::DoNotOptimize(KRSensorFormatter::tidyStringValueFromSensor(*row));
            benchmark::DoNotOptimize(row->statusEnum());
        }
    }
    state.SetItemsProcessed(state.iterations() * kSensors);
}

} // namespace

BENCHMARK(BM_TempSensors)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TidyStringsOfTempSensors)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
