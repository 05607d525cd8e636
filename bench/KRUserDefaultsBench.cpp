// Reads and writes per second of the shared defaults suite, in a suite of sensor-sized settings.
#include "core/data/KRPrefData.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

// Returns the one instance the benchmarks here share, created and filled on the first call. Static
// initialisation runs once even when several threads arrive together; the others wait until it is
// done.
KRPrefData& prefs() {
    static KRPrefData shared;
    static const bool filled = [] {
        for (int i = 0; i < 200; ++i) {
            // Each setting holds its own index, so KRSetting42Key holds 42.
            shared.setObject(i, QStringLiteral("KRSetting%1Key").arg(i));
        }
        return true;
    }();
    (void)filled;
    return shared;
}

void ObjectForKey(benchmark::State& state) {
    const QString key = QStringLiteral("KRSetting100Key");
    for (auto _ : state) {
        benchmark::DoNotOptimize(prefs().objectForKey(key));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(ObjectForKey);

void IntegerForKey(benchmark::State& state) {
    const QString key = QStringLiteral("KRSetting7Key");
    for (auto _ : state) {
        benchmark::DoNotOptimize(prefs().integerForKey(key));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(IntegerForKey);

// Runs on four threads at once, each with its own state, against the same instance; the library
// adds up their item counts.
void ReadsFromFourThreads(benchmark::State& state) {
    const QString key = QStringLiteral("KRSetting42Key");
    for (auto _ : state) {
        benchmark::DoNotOptimize(prefs().boolForKey(key));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(ReadsFromFourThreads)->Threads(4);

// Every write is merged under the file lock and is durable (fsync) when it returns.
void SetObjectForKey(benchmark::State& state) {
    int value = 0;
    for (auto _ : state) {
        // Counting up first makes each write differ from the one before, 1, 2, 3 and so on, so
        // none repeats the stored value within a run.
        prefs().setObject(++value, QStringLiteral("KRBenchWriteKey"));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(SetObjectForKey)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    // Never the user's own settings.
    QTemporaryDir home;
    // Has to be set before the benchmarks run, because their first prefs() call creates the
    // instance.
    setenv("XDG_CONFIG_HOME", home.path().toLocal8Bit().constData(), 1);
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
