// Cost of the sensor reader on the simulated Macs built from real key tables: building the list
// once (key enumeration, raw list, catalogue matching) and one refresh of every sensor with its
// delivery on the main queue.
#include "bench/KRBenchMachine.h"
#include "core/sensing/KRSensorReader.h"
#include "platform/foundation/KRMainQueue.h"
#include "platform/iokit/KRIOService.h"
#include "platform/iokit/KRMachineProfile.h"
#include "platform/iokit/KRSimulatedSMC.h"

#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>

#include <cstdio>
#include <string>

namespace {

const char* const models[] = {"MacBookAir7,2", "MacBookPro11,5", "MacBookPro13,2"};

// Installs a fresh simulated SMC as the process-wide device before creating the reader, so the
// reader finds it whenever it first looks for one.
std::shared_ptr<KRSensorReader> makeReader(const std::shared_ptr<const KRMachineProfile>& profile) {
    KRIOService::setSMCDevice(std::make_shared<KRSimulatedSMC>(profile, KRSimulatedSMC::Options{}));
    return KRSensorReader::create({KRSensorPlatformIntel, {}}, {});
}

void buildList(benchmark::State& state, const std::string& model) {
    const auto profile = krLoadBenchMachine(model);
    if (!profile) {
        // SkipWithError only marks the run as failed and does not leave the function; the return
        // keeps the null profile from being used.
        state.SkipWithError("profile missing");
        return;
    }
    std::size_t sensors = 0;
    for (auto _ : state) {
        // A new device and reader on every pass keep a list held by an earlier reader from being
        // reused; creating both is part of the measured time.
        const auto reader = makeReader(profile);
        sensors = reader->getAllSensors()->size();
    }
    state.counters["sensors"] = static_cast<double>(sensors);
    KRIOService::setSMCDevice(nullptr);
}

void refresh(benchmark::State& state, const std::string& model) {
    const auto profile = krLoadBenchMachine(model);
    if (!profile) {
        state.SkipWithError("profile missing");
        return;
    }
    const auto reader = makeReader(profile);
    // Switched on before the list is fetched, so the sensor count and the timed reads come from
    // the same settings.
    reader->setShowUnknownSensors(true);
    reader->setShowComputedSensors(true);
    reader->setShowHIDSensors(true);
    const auto sensors = reader->getAllSensors();
    for (auto _ : state) {
        reader->read();
        // Runs the queued deliveries inside the timed pass; left out, they would pile up and their
        // cost would go unmeasured.
        KRMainQueue::drain();
    }
    state.counters["sensors"] = static_cast<double>(sensors->size());
    KRIOService::setSMCDevice(nullptr);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Registered at run time because the names carry the model, such as BuildList/MacBookAir7,2.
    // This has to precede RunSpecifiedBenchmarks, which runs what is registered by then.
    for (const char* model : models) {
        benchmark::RegisterBenchmark((std::string("BuildList/") + model).c_str(), buildList, model)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string("Refresh/") + model).c_str(), refresh, model)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
