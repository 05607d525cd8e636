// Cost of one sample of the sensor monitor on the simulated Macs built from real key tables:
// the read of every sensor, its delivery on the main queue, the store update of every row (value,
// recorded extremes, a graph point on the hour tick, the purge every 300 s) and the save. The
// items counter gives the cost per sensor.
#include "bench/KRBenchMachine.h"
#include "core/data/KRCoreDataStack.h"
#include "core/data/KRPrefData.h"
#include "core/data/KRSensorCategoryEntity.h"
#include "core/data/KRSensorDataStore.h"
#include "core/data/KRSensorEntity.h"
#include "core/data/KRSettingsDataStore.h"
#include "core/monitoring/KRSensorMonitor.h"
#include "platform/foundation/KRMainQueue.h"
#include "platform/iokit/KRIOService.h"
#include "platform/iokit/KRMachineProfile.h"
#include "platform/iokit/KRSimulatedSMC.h"

#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

const char* const models[] = {"MacBookAir7,2", "MacBookPro11,5", "MacBookPro13,2", "MacBookPro15,1",
                              "MacBookPro17,1"};

void sample(benchmark::State& state, const std::string& model) {
    const auto profile = krLoadBenchMachine(model);
    if (!profile) {
        state.SkipWithError("profile missing");
        return;
    }
    QTemporaryDir dir;
    setenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config")).toLocal8Bit().constData(), 1);
    KRIOService::setSMCDevice(std::make_shared<KRSimulatedSMC>(profile, KRSimulatedSMC::Options{}));
    const auto prefs = std::make_shared<KRPrefData>();
    // Every sample is an hour tick at 10 s.
    prefs->setObject(qint64(2), KRSettingsDataStore::kUpdateFrequencyKey);
    const auto stack = std::make_shared<KRCoreDataStack>(
        QStringLiteral(":/Database.momd"), dir.filePath(QStringLiteral("Database.sqlite")), true);
    const auto store = std::make_shared<KRSensorDataStore>(stack, prefs);
    const auto settings = std::make_shared<KRSettingsDataStore>(prefs, store);
    const auto reader = KRSensorReader::create({KRSensorPlatformIntel, {}}, {});
    QDateTime now = QDateTime::currentDateTimeUtc();
    const auto monitor = KRSensorMonitor::create({store, settings, reader, [&now] { return now; }});

    // The rows the database build makes, one per sensor of the reader.
    monitor->setup();
    const QString categories[] = {QStringLiteral("Temperature"), QStringLiteral("Fan"),
                                  QStringLiteral("Voltage"), QStringLiteral("Current"),
                                  QStringLiteral("Power")};
    for (const auto& sensor : monitor->allSensors()) {
        auto category = store->createOrUpdateCategoryWithName(categories[sensor->type() % 5],
                                                              stack->viewContext());
        category->setType(static_cast<qint16>(sensor->type()));
        auto row = store->createSensorWithKey(sensor->key(), stack->viewContext());
        row->setName(sensor->name());
        row->setFullName(sensor->fullName());
        row->setGroup(static_cast<qint16>(sensor->group()));
        row->setSourceType(static_cast<qint16>(sensor->sourceType()));
        row->setCategory(category);
    }
    store->save();
    reader->setShowComputedSensors(true);
    store->setShowComputedSensors(true);

    for (auto _ : state) {
        reader->read();
        KRMainQueue::drain();
        now = now.addSecs(10);
    }
    const auto sensors = static_cast<double>(monitor->allSensors().size());
    state.counters["sensors"] = sensors;
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(sensors));
    KRIOService::setSMCDevice(nullptr);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    for (const char* model : models) {
        benchmark::RegisterBenchmark((std::string("Sample/") + model).c_str(), sample, model)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
