// Reading every sensor key of a machine built from a real key table through the SMC user
// client: cold (each read asks for the key's description, as for keys the cache does not
// hold) and through the cached key access, plus building the whole raw sensor list.

#include "core/sensing/SMC.h"
#include "core/sensing/SMCWrapper.h"
#include "platform/iokit/KRIOService.h"
#include "platform/iokit/KRMachineProfile.h"
#include "platform/iokit/KRSMCKey.h"
#include "platform/iokit/KRSMCUserClient.h"
#include "platform/iokit/KRSimulatedSMC.h"

#include <QtCore/QCoreApplication>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

std::shared_ptr<const KRMachineProfile> profile;
std::vector<std::string> sensorKeys;

std::shared_ptr<KRSMCUserClient> openClient() {
    std::vector<std::shared_ptr<KRIOService>> services;
    KRIOService::getMatchingServices(KRIOService::AppleSMCClass, services);
    std::shared_ptr<KRSMCUserClient> client;
    services.front()->open(SMCUserClientType, client);
    return client;
}

void BM_ReadAllSensorKeysCold(benchmark::State& state) {
    const auto client = openClient();
    for (auto _ : state) {
        for (const std::string& key : sensorKeys) {
            SMCRequest input{};
            SMCRequest output{};
            std::size_t size = sizeof(output);
            input.key = KRSMCKey::pack(key);
            input.command = SMCCommandKeyInfo;
            client->callStructMethod(SMCStructMethodSelector, &input, sizeof(input), &output,
                                     &size);
            input.keyInfo.dataSize = output.keyInfo.dataSize;
            input.command = SMCCommandRead;
            client->callStructMethod(SMCStructMethodSelector, &input, sizeof(input), &output,
                                     &size);
            benchmark::DoNotOptimize(output);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<long>(sensorKeys.size()));
}
BENCHMARK(BM_ReadAllSensorKeysCold);

// The process cache holds the first hundred keys asked for; the rest cost two calls each.
void BM_ReadAllSensorKeysCached(benchmark::State& state) {
    SMCWrapper share;
    SMCValue value;
    for (const std::string& key : sensorKeys) {
        SMCReadKey(key.c_str(), value);
    }
    for (auto _ : state) {
        for (const std::string& key : sensorKeys) {
            SMCReadKey(key.c_str(), value);
            benchmark::DoNotOptimize(SMCConvertValueToNumber(value));
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<long>(sensorKeys.size()));
}
BENCHMARK(BM_ReadAllSensorKeysCached);

void BM_GetAllSensors(benchmark::State& state) {
    SMCWrapper smc;
    smc.getAllSensorKeys();
    for (auto _ : state) {
        benchmark::DoNotOptimize(smc.getAllSensors());
    }
}
BENCHMARK(BM_GetAllSensors);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    std::string error;
    const std::string path = std::string(KELVARA_SOURCE_DIR) + "/resources/machines/" +
                             KRMachineProfile::DefaultName + ".json";
    auto loaded = KRMachineProfile::load(path, error);
    if (!loaded) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    profile = std::make_shared<const KRMachineProfile>(std::move(*loaded));
    for (const std::size_t position : profile->table) {
        const std::string& name = profile->keys[position].name;
        if (std::string("TVPI").find(name[0]) != std::string::npos) {
            sensorKeys.push_back(name);
        }
    }
    // The fan state stays in this process, so runs do not disturb a simulated machine in use.
    KRIOService::setSMCDevice(
        std::make_shared<KRSimulatedSMC>(profile, KRSimulatedSMC::Options{.statePath = {}}));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
