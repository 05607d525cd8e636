// Cost of one processor-load reading and one busiest-processes reading, beside spawning the
// system's process-status command for the same list.
#include "core/sensing/KRCPULoadReader.h"
#include "core/sensing/KRCPUProcessReader.h"
#include "core/sensing/KRSystemUtils.h"

#include <QtCore/QCoreApplication>
#include <benchmark/benchmark.h>

#include <sys/resource.h>

namespace {

// Stands in for a real consumer: it touches each delivered result so the compiler cannot discard
// it.
class Sink : public KRBaseReaderDelegate {
public:
    void readerDidReadWithResult(KRBaseReader&, const std::any& result) override {
        benchmark::DoNotOptimize(result.has_value());
    }
};

// Processor time of this process and its reaped children, in microseconds.
double processorMicroseconds() {
    double total = 0;
    for (int who : {RUSAGE_SELF, RUSAGE_CHILDREN}) {
        // Zeroed first, so a failed getrusage() adds nothing to the total.
        rusage usage{};
        getrusage(who, &usage);
        // User and system time are both added, in whole seconds plus a remainder: 2 s and 500 us
        // make 2000500.
        total += usage.ru_utime.tv_sec * 1e6 + usage.ru_utime.tv_usec +
                 usage.ru_stime.tv_sec * 1e6 + usage.ru_stime.tv_usec;
    }
    return total;
}

// Runs the body once per iteration and reports the mean processor time. The library's own figure
// leaves out child processes, so this counter is the one that compares a spawned command fairly
// with the readers working in this process.
template <typename Body> void measure(benchmark::State& state, Body body) {
    const double before = processorMicroseconds();
    for (auto _ : state) {
        body();
    }
    // Read after the loop, when the iteration count is final: 3000 us over 100 iterations gives
    // 30.
    state.counters["cpu_us_per_reading"] =
        (processorMicroseconds() - before) / static_cast<double>(state.iterations());
}

void BM_ProcessorLoadReading(benchmark::State& state) {
    std::vector<KRCPUCore> cores;
    // A fixed list of eight cores, 0 to 3 efficiency and 4 to 7 performance, not taken from the
    // machine.
    for (int i = 0; i < 8; ++i) {
        cores.push_back({i, QStringLiteral("cpu%1").arg(i),
                         i < 4 ? KRCPUCoreTypeEfficiency : KRCPUCoreTypePerformance});
    }
    KRCPULoadReader reader(cores, false, KRHostStatistics(KRHostSource(QStringLiteral("/"))));
    // Held here so that the sink outlives the measured loop.
    auto sink = std::make_shared<Sink>();
    reader.setDelegate(sink);
    measure(state, [&] { reader.read(); });
}
BENCHMARK(BM_ProcessorLoadReading);

void BM_BusiestProcessesReading(benchmark::State& state) {
    KRCPUProcessReader reader(std::make_shared<KRProcessTable>(KRHostSource(QStringLiteral("/"))));
    // The same limit of 10 is passed when the command's output is parsed below.
    reader.setNumberOfProcesses(10);
    auto sink = std::make_shared<Sink>();
    reader.setDelegate(sink);
    measure(state, [&] { reader.read(); });
}
BENCHMARK(BM_BusiestProcessesReading);

// The same list from the system's command, spawned and parsed as a reader would.
void BM_SpawnedProcessStatusCommand(benchmark::State& state) {
    const QStringList arguments = {QStringLiteral("-Aeo"), QStringLiteral("pid,pcpu,comm"),
                                   QStringLiteral("--sort=-pcpu")};
    measure(state, [&] {
        // Spawning and parsing are both inside the measured body. If the command yields no value,
        // an empty string is parsed and the iteration still counts.
        const auto output = KRSystemUtils::readDataByPath(QStringLiteral("/bin/ps"), arguments);
        benchmark::DoNotOptimize(
            KRCPUProcessReader::processesFromOutput(output.value_or(QString()), 10).size());
    });
}
BENCHMARK(BM_SpawnedProcessStatusCommand);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
