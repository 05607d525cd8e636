// Text lookups run for every sensor row on every refresh (descriptions, status texts), from the
// main thread and the monitors' queues: the cost of one lookup and of filling a format.
#include "core/data/KRLocalized.h"

#include <QtCore/QCoreApplication>
#include <benchmark/benchmark.h>

#include <cstdlib>

static void BM_LookupChosenLanguage(benchmark::State& state) {
    KRLocalized::setLanguageSource([] { return QStringLiteral("de"); });
    const QString key = QStringLiteral("sensor-status-display-normal-temp");
    for (auto _ : state) {
        benchmark::DoNotOptimize(KRLocalized::string(key));
    }
}
BENCHMARK(BM_LookupChosenLanguage);

static void BM_LookupMissingKey(benchmark::State& state) {
    KRLocalized::setLanguageSource([] { return QStringLiteral("ja"); });
    const QString key = QStringLiteral("TX9Z");
    for (auto _ : state) {
        benchmark::DoNotOptimize(KRLocalized::string(key));
    }
}
BENCHMARK(BM_LookupMissingKey);

static void BM_FillDescription(benchmark::State& state) {
    const QString format = QStringLiteral("%@ (%@)");
    const QVariantList arguments = {QStringLiteral("CPU Proximity"), QStringLiteral("TC0P")};
    for (auto _ : state) {
        benchmark::DoNotOptimize(KRLocalized::fill(format, arguments));
    }
}
BENCHMARK(BM_FillDescription);

int main(int argc, char** argv) {
    setenv("KELVARA_RESOURCES", KELVARA_SOURCE_DIR "/resources", 0);
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
