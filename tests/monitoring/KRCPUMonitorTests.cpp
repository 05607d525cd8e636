/*
 * Exercises KRCPUMonitor by handing it reader results and setting changes, then checking its
 * stored history, its delegate calls and its timers. The fixture supplies a clock that tests move
 * by hand and a made-up /proc for the process reader. A result is stored in the monitor and then
 * reaches the delegates through the main queue, so tests drain KRMainQueue before they look at a
 * delegate's log.
 */
#include "core/data/KRCPUDataStore.h"
#include "core/data/KRDataManager.h"
#include "core/data/KRPrefData.h"
#include "core/data/KRSettingsDataStore.h"
#include "core/monitoring/KRCPUMonitor.h"
#include "core/monitoring/KRCPUMonitorDelegate.h"
#include "core/sensing/KRCPUAverageReader.h"
#include "core/sensing/KRCPULoadReader.h"
#include "core/sensing/KRCPUProcessReader.h"
#include "platform/foundation/KRMainQueue.h"
#include "platform/host/KRHostSource.h"
#include "platform/host/KRProcessTable.h"
#include "tests/data/KRTestSensorStore.h"
#include "tests/foundation/KRTestWait.h"
#include "tests/monitoring/KRTestUpdateInterval.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>

#include <gtest/gtest.h>

#include <memory>
#include <thread>

namespace {

// Serves both as the stored sync start and as the clock's first value, so no time has elapsed
// until a test moves clockTime.
const qint64 kSyncStart = 1'700'000'000;

// Writes each callback as one line, such as "r processes 12 1". The final 1 says the monitor
// already held the same result when it called the delegate; 0 would mean the call came before the
// store. A call off the main thread gets a suffix, so a plain comparison of lines also checks the
// thread.
class Recorder : public KRCPUMonitorDelegate {
public:
    Recorder(QStringList& log, QString name, const KRCPUMonitor& monitor)
        : log_(log), name_(std::move(name)), monitor_(monitor) {}
    void cpuMonitorDidReadTopProcesses(const std::vector<KRCPUProcess>& processes) override {
        record(QStringLiteral("processes %1 %2")
                   .arg(processes.size())
                   .arg(monitor_.topProcesses().size() == processes.size()));
    }
    void cpuMonitorDidReadLoadInfo(const KRCPULoadInfo& info) override {
        record(QStringLiteral("load %1 %2")
                   .arg(info.totalUsage)
                   .arg(monitor_.loadInfo() && monitor_.loadInfo()->totalUsage == info.totalUsage));
    }
    void cpuMonitorDidReadLoadAverage(const std::array<double, 3>& values) override {
        record(QStringLiteral("average %1 %2").arg(values[0]).arg(monitor_.loadValues() == values));
    }

private:
    void record(const QString& text) {
        const bool main = QThread::currentThread() == QCoreApplication::instance()->thread();
        log_.append(name_ + QLatin1Char(' ') + text +
                    (main ? QString() : QStringLiteral(" off-main")));
    }
    // Shared by the recorders of a test, so the lines also show the order in which delegates were
    // called.
    QStringList& log_;
    QString name_;
    const KRCPUMonitor& monitor_;
};

// A /proc of fifteen processes, each busier than the one before.
class ProcessFixture {
public:
    ProcessFixture() {
        QDir(folder.path()).mkpath(QStringLiteral("proc"));
        write(QStringLiteral("proc/uptime"), "1000.00 900.00\n");
        for (int pid = 100; pid < 115; ++pid) {
            QDir(folder.path()).mkpath(QStringLiteral("proc/%1").arg(pid));
            // The number that varies is the 14th field of a stat line, the user CPU time in clock
            // ticks: pid 100 gets 100 and pid 114 gets 1500. The other time fields are 0, so the
            // order by CPU use is the order of the pids.
            const QByteArray line =
                QStringLiteral("%1 (proc%1) S 1 1 1 0 -1 0 0 0 0 0 %2 0 0 0 20 0 1 0 100 0\n")
                    .arg(pid)
                    .arg((pid - 99) * 100)
                    .toLatin1();
            write(QStringLiteral("proc/%1/stat").arg(pid), line);
        }
    }
    KRHostSource source() const { return KRHostSource(folder.path()); }

private:
    void write(const QString& path, const QByteArray& content) {
        QFile file(folder.path() + QLatin1Char('/') + path);
        // A failed assertion returns from write() alone; the constructor goes on and the test is
        // marked as failed.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    // The folder is deleted with this object, so it must outlive the monitor that reads from it.
    QTemporaryDir folder;
};

class KRCPUMonitorTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(process.bus.isValid());
        settings = std::make_shared<KRSettingsDataStore>(process.prefs, process.store);
        cpuStore = std::make_shared<KRCPUDataStore>(process.prefs);
        settings->setSyncStartTime(kSyncStart);
        // The clock is a lambda that reads clockTime at each call, so a test moves time by
        // assigning the field.
        monitor = KRCPUMonitor::create(
            {cpuStore, settings, std::make_shared<KRCPULoadReader>(),
             std::make_shared<KRCPUProcessReader>(std::make_shared<KRProcessTable>(procs.source())),
             std::make_shared<KRCPUAverageReader>(), [this] { return clockTime; }});
    }
    // The timers must be stopped before the members go: clockTime is declared last and is
    // therefore destroyed before the monitor whose clock reads it.
    void TearDown() override { monitor->stop(); }

    void setInterval(int seconds) {
        // Changes the stored preference alone. The monitor's own reaction to a change is triggered
        // separately, by calling its settings callback.
        krWriteUpdateInterval(*process.prefs, seconds);
        ASSERT_EQ(settings->updateInterval(), seconds);
    }

    void deliverLoad(double total) {
        KRCPULoadInfo info;
        info.totalUsage = total;
        // The monitor's own load reader is passed as the sender, because results from a reader it
        // does not own are ignored.
        monitor->readerDidReadWithResult(*monitor->loadReader(), info);
        KRMainQueue::drain();
    }

    KRTestSensorStore process{KRAppModeMain};
    ProcessFixture procs;
    std::shared_ptr<KRSettingsDataStore> settings;
    std::shared_ptr<KRCPUDataStore> cpuStore;
    std::shared_ptr<KRCPUMonitor> monitor;
    QDateTime clockTime = QDateTime::fromSecsSinceEpoch(kSyncStart, Qt::UTC);
};

TEST_F(KRCPUMonitorTest, LoadHistoryKeepsTheLastMinuteAndHalfAnInterval) {
    // An item is kept for 60 s plus half an interval. At 2 s the limit is 61 s, which leaves the
    // ages 0, 2, ... 60, or 31 items; at 5 s it is 62.5 s and 13 items; at 10 s it is 65 s and 7
    // items. The half interval keeps the item aged exactly 60 s off the edge. The history carries
    // over between rounds, and 100 readings are enough to push the previous round out.
    for (const auto& [interval, settled] : {std::pair{2, 31}, {5, 13}, {10, 7}}) {
        setInterval(interval);
        for (int reading = 0; reading < 100; ++reading) {
            clockTime = clockTime.addSecs(interval);
            deliverLoad(reading);
        }
        EXPECT_EQ(monitor->loadInfoItems().size(), static_cast<size_t>(settled)) << interval;
    }
    // From 2 s to 10 s the old items age out.
    setInterval(2);
    // 40 readings span 80 s, longer than the 61 s kept, so nothing from the 10 s round is left.
    for (int reading = 0; reading < 40; ++reading) {
        clockTime = clockTime.addSecs(2);
        deliverLoad(reading);
    }
    ASSERT_EQ(monitor->loadInfoItems().size(), 31U);
    setInterval(10);
    clockTime = clockTime.addSecs(10);
    deliverLoad(1);
    // The 31 old items are now 10 to 70 s old and the limit is 65 s: ages 10, 12, ... 64 stay,
    // which is 28, and the new item makes 29.
    EXPECT_EQ(monitor->loadInfoItems().size(), 29U);
    for (int reading = 0; reading < 6; ++reading) {
        clockTime = clockTime.addSecs(10);
        deliverLoad(reading);
    }
    // The newest 2 s item is now 70 s old and gone; left are the reading delivered just before the
    // loop and the six in it.
    EXPECT_EQ(monitor->loadInfoItems().size(), 7U);
    EXPECT_EQ(monitor->loadInfoItems().back().loadInfo.totalUsage, 5);
    EXPECT_EQ(monitor->loadInfoItems().back().timeInterval, clockTime.toSecsSinceEpoch());
}

TEST_F(KRCPUMonitorTest, ResultsFromAnyThreadAreStoredThenHandedToDelegatesOnTheMainQueue) {
    QStringList log;
    auto first = std::make_shared<Recorder>(log, QStringLiteral("first"), *monitor);
    auto second = std::make_shared<Recorder>(log, QStringLiteral("second"), *monitor);
    monitor->addDelegate(first);
    monitor->addDelegate(second);
    std::thread worker([this] {
        KRCPULoadInfo info;
        info.totalUsage = 0.25;
        monitor->readerDidReadWithResult(*monitor->loadReader(), info);
        monitor->readerDidReadWithResult(*monitor->averageReader(), std::array<double, 3>{1, 2, 3});
        monitor->readerDidReadWithResult(*monitor->processReader(), std::vector<KRCPUProcess>(2));
        // Not one of its readers.
        KRCPUAverageReader stranger;
        monitor->readerDidReadWithResult(stranger, std::array<double, 3>{9, 9, 9});
    });
    worker.join();
    // The callbacks are queued, not run on the worker. The join comes first so that the log is not
    // read while the worker could still be running.
    EXPECT_TRUE(log.isEmpty());
    KRMainQueue::drain();
    // The lines follow the order in which the results arrived, and for each result the order in
    // which the delegates were added. The stranger's 9 appears nowhere.
    EXPECT_EQ(
        log, (QStringList{QStringLiteral("first load 0.25 1"), QStringLiteral("second load 0.25 1"),
                          QStringLiteral("first average 1 1"), QStringLiteral("second average 1 1"),
                          QStringLiteral("first processes 2 1"),
                          QStringLiteral("second processes 2 1")}));
}

TEST_F(KRCPUMonitorTest, ACountChangeListsTheProcessesAgainAtOnce) {
    // The default must be below the fixture's fifteen processes, or the first list would not show
    // that it is cut to the count.
    ASSERT_EQ(cpuStore->numOfTopProcesses(), 12);
    monitor->setup();
    QStringList log;
    auto recorder = std::make_shared<Recorder>(log, QStringLiteral("r"), *monitor);
    monitor->addDelegate(recorder);
    monitor->start();
    ASSERT_TRUE(krWaitUntil([&] { return log.contains(QStringLiteral("r processes 12 1")); }));

    monitor->cpuDataStoreNumOfTopProcessesDidChange(5);
    // A single drain has to be enough: the shorter list must be queued by the time the call
    // returns, without waiting for the next tick.
    KRMainQueue::drain();
    EXPECT_EQ(log.back(), QStringLiteral("r processes 5 1"));
    ASSERT_EQ(monitor->topProcesses().size(), 5U);
    // The process with pid 114 has the most CPU time, so it leads a list sorted busiest first.
    EXPECT_EQ(monitor->topProcesses().front().command, QStringLiteral("proc114"));
    EXPECT_TRUE(monitor->processTimer().isRunning());
}

TEST_F(KRCPUMonitorTest, AnIntervalChangeRetimesLoadAndProcessesOnlyWhileRunning) {
    setInterval(2);
    // 13.7 s after the helper's start.
    clockTime = QDateTime::fromMSecsSinceEpoch(kSyncStart * 1000 + 13'700, Qt::UTC);
    monitor->setup();
    monitor->start();
    EXPECT_EQ(monitor->loadTimer().identifier(), QStringLiteral("cpu_load"));
    // Whole seconds count: 13 have elapsed, 13 mod 2 is 1, and 1 s is left to the next multiple of
    // 2. For the average timer 60 - 13 gives 47.
    EXPECT_DOUBLE_EQ(monitor->loadTimer().delay(), 1);
    EXPECT_DOUBLE_EQ(monitor->averageTimer().interval(), 60);
    EXPECT_DOUBLE_EQ(monitor->averageTimer().delay(), 47);

    clockTime = QDateTime::fromMSecsSinceEpoch(kSyncStart * 1000 + 33'200, Qt::UTC);
    // The preference still says 2, so the 10 checked below can come from the argument alone.
    monitor->settingsDataStoreUpdateFrequencyDidChange(10);
    EXPECT_DOUBLE_EQ(monitor->loadTimer().interval(), 10);
    EXPECT_DOUBLE_EQ(monitor->processTimer().interval(), 10);
    // 33 whole seconds have elapsed, 3 into a 10 s period, which leaves 7.
    EXPECT_DOUBLE_EQ(monitor->loadTimer().delay(), 7);
    EXPECT_DOUBLE_EQ(monitor->processTimer().delay(), 7);
    EXPECT_DOUBLE_EQ(monitor->averageTimer().interval(), 60);
    // The average timer was not restarted: a new alignment would have given 60 - 33 = 27.
    EXPECT_DOUBLE_EQ(monitor->averageTimer().delay(), 47);

    monitor->stop();
    // A change after stop() must not bring any timer back to life.
    monitor->settingsDataStoreUpdateFrequencyDidChange(5);
    EXPECT_FALSE(monitor->loadTimer().isRunning());
    EXPECT_FALSE(monitor->processTimer().isRunning());
    EXPECT_FALSE(monitor->averageTimer().isRunning());
}

} // namespace
