// What one sample of the helper costs against the raw work it stands for, on every simulated Mac
// built from a real key table, with a week of graph history in the store:
//   Raw          decoding every sensor key once and one SQLite transaction updating the rows
//   SampleLogOff one sample of the sensor monitor (read, delivery, store update, graph points
//                on their ticks, the purge every 300 s, the save), the CSV log off
//   SampleLogOn  the same with the CSV log on, every shown sensor logged
//   Purge        one purge 300 s after the previous one, the history kept at a week
// and then the ratios: sample / raw, and purge / sample.
//
//   bench_KRHelperCostBench [--model=NAME] [--without-history] [benchmark flags]
//                           (without history: quicker to set up, for profiling one sample)
//   bench_KRHelperCostBench --fill-week-of-history   fills the store of the current user (after
//                                                   kelvara-build-database) with a week of history
#include "bench/KRBenchMachine.h"
#include "core/data/KRCoreDataStack.h"
#include "core/data/KRDataManager.h"
#include "core/data/KRDatabaseBuilder.h"
#include "core/data/KRGraphPointEntity.h"
#include "core/data/KRPrefData.h"
#include "core/data/KRSensorDataStore.h"
#include "core/data/KRSensorEntity.h"
#include "core/data/KRSettingsDataStore.h"
#include "core/monitoring/KRSensorMonitor.h"
#include "core/sensing/SMC.h"
#include "helper/KRFileLoggingManager.h"
#include "platform/foundation/KRMainQueue.h"
#include "platform/iokit/KRIOService.h"
#include "platform/iokit/KRMachineProfile.h"
#include "platform/iokit/KRSimulatedSMC.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QTemporaryDir>

#include <algorithm>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

const char* const models[] = {"MacBookAir7,2", "MacBookPro11,5", "MacBookPro13,2", "MacBookPro15,1",
                              "MacBookPro17,1"};

// Update frequency 0: a sample every 2 s.
constexpr qint64 kFrequency = 0;
constexpr qint64 kInterval = 2;
// A whole number of purges and day ticks, so the average holds each part in its share.
constexpr benchmark::IterationCount kSamples = 600;

double seconds(const QDateTime& date) {
    return static_cast<double>(date.toMSecsSinceEpoch()) / 1000.0;
}

// The graph points the sensor monitor keeps for a sensor: range, sampling period, history span.
struct Range {
    qint16 timeRange;
    qint64 period;
    qint64 span;
};
constexpr Range kRanges[] = {{0, 10, 3600}, {1, 240, 86400}, {2, 1800, 604800}};

bool monitored(const KRSensorEntity& row, const KRSensorDataStore& store) {
    return !((!store.showHIDSensors() && row.sourceType() == KRSensorSourceHID) ||
             (!store.showComputedSensors() && row.sourceType() == KRSensorSourceComputed) ||
             (!store.showUnknownSensors() && row.isUnknownSensor()));
}

// Adds to every monitored row the points its ticks give in (from, to], each range no further back
// than its graph shows; one save per row so the store holds no more objects at once than one
// row's history.
void addHistory(KRSensorDataStore& store, qint64 from, qint64 to) {
    for (const auto& row : store.allSensors()) {
        if (!monitored(*row, store)) {
            continue;
        }
        for (const Range& range : kRanges) {
            const qint64 first = std::max(from, to - range.span);
            for (qint64 t = (first / range.period + 1) * range.period; t <= to; t += range.period) {
                if (const auto point = store.createGraphPoint()) {
                    point->setPointX(static_cast<double>(t));
                    point->setPointY(40.0 + static_cast<double>(t % 7));
                    point->setTimeRange(range.timeRange);
                    point->setSensor(row);
                }
            }
        }
        store.save();
    }
}

void fillWeekOfHistory(KRSensorDataStore& store, const QDateTime& now) {
    const auto end = static_cast<qint64>(seconds(now));
    addHistory(store, end - kRanges[2].span, end);
}

// One simulated machine with a helper's store, monitor and CSV log, and a connection of its own
// to the same store file for the raw work.
struct Fixture {
    QTemporaryDir dir;
    QDateTime now = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);
    std::shared_ptr<KRPrefData> prefs;
    std::shared_ptr<KRCoreDataStack> stack;
    std::shared_ptr<KRSensorDataStore> store;
    std::shared_ptr<KRSettingsDataStore> settings;
    std::shared_ptr<KRSensorReader> reader;
    std::shared_ptr<KRSensorMonitor> monitor;
    std::shared_ptr<KRFileLoggingManager> logger;
    std::vector<std::string> smcKeys;
    std::vector<qint64> rowIDs;
    sqlite3* raw = nullptr;
    sqlite3_stmt* update = nullptr;

    Fixture(const std::string& model, bool withHistory) {
        setenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config")).toLocal8Bit().constData(),
               1);
        const auto profile = krLoadBenchMachine(model);
        if (!profile) {
            std::exit(1);
        }
        // Each machine starts with an empty key-information cache, as a process of its own would.
        {
            std::lock_guard lock(g_keyInfoLock);
            g_keyInfoCacheCount = 0;
        }
        KRIOService::setSMCDevice(
            std::make_shared<KRSimulatedSMC>(profile, KRSimulatedSMC::Options{.statePath = {}}));
        prefs = std::make_shared<KRPrefData>();
        prefs->setObject(kFrequency, KRSettingsDataStore::kUpdateFrequencyKey);
        const QString path = dir.filePath(QStringLiteral("Database.sqlite"));
        stack = std::make_shared<KRCoreDataStack>(QStringLiteral(":/Database.momd"), path, true);
        store = std::make_shared<KRSensorDataStore>(stack, prefs);
        store->setClock([this] { return now; });
        settings = std::make_shared<KRSettingsDataStore>(prefs, store);
        const bool appleSilicon = model.rfind("MacBookPro17", 0) == 0;
        reader = KRSensorReader::create(
            {appleSilicon ? KRSensorPlatformM1 : KRSensorPlatformIntel, {}}, {});
        monitor = KRSensorMonitor::create({store, settings, reader, [this] { return now; }});
        monitor->setup();
        KRDatabaseBuilder::buildDataSet(*store, store->newContext(), monitor->allSensors());
        if (withHistory) {
            fillWeekOfHistory(*store, now);
        }
        settings->setFileLoggingPath(dir.filePath(QStringLiteral("Kelvara_Log.csv")));
        logger = KRFileLoggingManager::create(
            {settings, store, monitor, [this] { return now.toLocalTime(); }});
        for (const auto& sensor : monitor->allSensors()) {
            if (sensor->sourceType() == KRSensorSourceSMC) {
                smcKeys.push_back(sensor->key().toStdString());
            }
        }
        for (const auto& row : store->allSensors()) {
            if (monitored(*row, *store)) {
                rowIDs.push_back(row->objectID());
            }
        }
        sqlite3_open_v2(path.toLocal8Bit().constData(), &raw, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_busy_timeout(raw, 5000);
        sqlite3_prepare_v2(raw, "UPDATE \"Sensor\" SET \"value\" = ? WHERE \"_pk\" = ?", -1,
                           &update, nullptr);
        // The first samples of a start: the counters at 0, the purge of the start behind.
        monitor->removeOutOfDateGraphPoints();
        sample();
    }

    ~Fixture() {
        sqlite3_finalize(update);
        sqlite3_close(raw);
        logger.reset();
        monitor.reset();
        reader.reset();
        KRIOService::setSMCDevice(nullptr);
    }

    void sample() {
        reader->read();
        KRMainQueue::drain();
        now = now.addSecs(kInterval);
    }

    void rawWork() {
        double value = 0;
        SMCValue read;
        for (const std::string& key : smcKeys) {
            SMCReadKey(key.c_str(), read);
            value += SMCConvertValueToNumber(read);
        }
        sqlite3_exec(raw, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        for (const qint64 id : rowIDs) {
            sqlite3_bind_double(update, 1, value);
            sqlite3_bind_int64(update, 2, id);
            sqlite3_step(update);
            sqlite3_reset(update);
        }
        sqlite3_exec(raw, "COMMIT", nullptr, nullptr, nullptr);
    }
};

std::unique_ptr<Fixture> fixture;

void BM_Raw(benchmark::State& state) {
    for (auto _ : state) {
        fixture->rawWork();
    }
    state.counters["sensors"] = static_cast<double>(fixture->rowIDs.size());
}

void sampleWithLog(benchmark::State& state, bool logging) {
    fixture->settings->setFileLoggingEnabled(logging);
    for (auto _ : state) {
        fixture->sample();
    }
    fixture->settings->setFileLoggingEnabled(false);
}

void BM_SampleLogOff(benchmark::State& state) {
    sampleWithLog(state, false);
}

void BM_SampleLogOn(benchmark::State& state) {
    sampleWithLog(state, true);
}

void BM_Purge(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        const auto from = static_cast<qint64>(seconds(fixture->now));
        fixture->now = fixture->now.addSecs(300);
        addHistory(*fixture->store, from, static_cast<qint64>(seconds(fixture->now)));
        state.ResumeTiming();
        fixture->monitor->removeOutOfDateGraphPoints();
    }
}

// Keeps each run's processor time per iteration, so the ratios come from this run.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& run : runs) {
            if (run.run_type == Run::RT_Iteration && !run.error_occurred) {
                cpu[run.run_name.function_name] = run.GetAdjustedCPUTime();
            }
        }
    }
    std::map<std::string, double> cpu;
};

int fillStoreOfUser() {
    KRDataManager::setupWithAppMode(KRAppModeMain);
    KRDataManager& manager = KRDataManager::shared();
    const auto& store = manager.sensorDataStore();
    if (!store || store->allSensors().isEmpty()) {
        std::fprintf(stderr, "no sensor rows: run kelvara-build-database first\n");
        return 1;
    }
    fillWeekOfHistory(*store, QDateTime::currentDateTimeUtc());
    std::printf("filled a week of history for %lld rows\n",
                static_cast<long long>(store->allSensors().size()));
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc == 2 && std::strcmp(argv[1], "--fill-week-of-history") == 0) {
        return fillStoreOfUser();
    }
    // Fixed counts: one run each, so callgrind's count of a run divides by its iterations.
    benchmark::RegisterBenchmark("Raw", BM_Raw)->Unit(benchmark::kMicrosecond)->Iterations(2000);
    benchmark::RegisterBenchmark("SampleLogOff", BM_SampleLogOff)
        ->Unit(benchmark::kMicrosecond)
        ->Iterations(kSamples);
    benchmark::RegisterBenchmark("SampleLogOn", BM_SampleLogOn)
        ->Unit(benchmark::kMicrosecond)
        ->Iterations(kSamples);
    benchmark::RegisterBenchmark("Purge", BM_Purge)->Unit(benchmark::kMicrosecond)->Iterations(12);
    std::string only;
    bool withHistory = true;
    for (int i = 1; i < argc;) {
        if (std::strncmp(argv[i], "--model=", 8) == 0) {
            only = argv[i] + 8;
        } else if (std::strcmp(argv[i], "--without-history") == 0) {
            withHistory = false;
        } else {
            ++i;
            continue;
        }
        std::copy(argv + i + 1, argv + argc, argv + i);
        --argc;
    }
    benchmark::Initialize(&argc, argv);
    // The helper's own notifications come back to it, as to the helper.
    KRDataManager::setupWithAppMode(KRAppModeHelper);
    std::vector<std::string> lines;
    for (const char* model : models) {
        if (!only.empty() && only != model) {
            continue;
        }
        std::printf("%s\n", model);
        fixture = std::make_unique<Fixture>(model, withHistory);
        RatioReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        fixture.reset();
        const double raw = reporter.cpu["Raw"];
        const double off = reporter.cpu["SampleLogOff"];
        const double on = reporter.cpu["SampleLogOn"];
        const double purge = reporter.cpu["Purge"];
        char line[256];
        std::snprintf(line, sizeof line,
                      "%-16s raw %8.1f us  log off %6.2fx  log on %6.2fx  purge %6.2f samples",
                      model, raw, raw > 0 ? off / raw : 0, raw > 0 ? on / raw : 0,
                      on > 0 ? purge / on : 0);
        lines.emplace_back(line);
    }
    std::printf("\nprocessor time per sample against the raw work (goal: log on at most 3x), and "
                "one purge with a week of history in samples with the log on (goal: under 10)\n");
    for (const auto& line : lines) {
        std::printf("%s\n", line.c_str());
    }
    benchmark::Shutdown();
    return 0;
}
