// Reading every sensor key of a machine built from a real key table: straight through the SMC
// user client (each read asks for the key's description), through the process's key access with
// the key-information cache holding other keys and holding the sensor keys, plus building the
// whole raw sensor list.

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
#include <mutex>
#include <string>
#include <vector>

namespace {

std::shared_ptr<const KRMachineProfile> profile;
std::vector<std::string> sensorKeys;
std::vector<std::string> otherKeys;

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

// Reads every sensor key through the process's key access, its key-information cache first
// holding the given keys (the first hundred of them).
void readThroughCache(benchmark::State& state, const std::vector<std::string>& cachedKeys) {
    SMCWrapper share;
    SMCValue value;
    {
        std::lock_guard lock(g_keyInfoLock);
        g_keyInfoCacheCount = 0;
    }
    for (const std::string& key : cachedKeys) {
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

// The cache full of other keys: every read asks for its key's description, as without a cache.
void BM_ReadAllSensorKeysUncached(benchmark::State& state) {
    readThroughCache(state, otherKeys);
}
BENCHMARK(BM_ReadAllSensorKeysUncached);

// The cache holding the sensor keys (the first hundred; the rest cost two calls each): no
// slower than without it.
void BM_ReadAllSensorKeysCached(benchmark::State& state) {
    readThroughCache(state, sensorKeys);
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
        } else if (otherKeys.size() < SMCKeyInfoCacheCapacity) {
            otherKeys.push_back(name);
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
