#pragma once

#include "core/data/KRCPUDataStore.h"
#include "core/data/KRSettingsDataStore.h"
#include "core/monitoring/KRBaseMonitor.h"
#include "core/monitoring/KRMonitorTimer.h"
#include "core/sensing/KRBaseReaderDelegate.h"
#include "core/sensing/KRCPULoadInfo.h"
#include "core/sensing/KRCPULoadInfoItem.h"
#include "core/sensing/KRCPUProcess.h"

#include <QtCore/QDateTime>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class KRCPUAverageReader;
class KRCPULoadReader;
class KRCPUProcessReader;

// Runs the processor readers on three timers aligned to the helper's start: the load and the
// busiest processes every update interval, the load averages every 60 s. It keeps the latest
// result of each and a one-minute load history; results are stored and handed to the delegates
// on the main queue, in the order the delegates were added. Each reader reads one reading at a
// time, whether from its timer or from the calling thread.
class KRCPUMonitor : public KRBaseMonitor,
                     public KRBaseReaderDelegate,
                     public KRCPUDataStoreDelegate,
                     public KRSettingsDataStoreDelegate,
                     public std::enable_shared_from_this<KRCPUMonitor> {
public:
    using Clock = std::function<QDateTime()>;

    struct Dependencies {
        std::shared_ptr<KRCPUDataStore> cpuDataStore;
        std::shared_ptr<KRSettingsDataStore> settingsDataStore;
        std::shared_ptr<KRCPULoadReader> loadReader;
        std::shared_ptr<KRCPUProcessReader> processReader;
        std::shared_ptr<KRCPUAverageReader> averageReader;
        // The time of history items and of timer alignment; the system clock when unset.
        Clock clock;
    };

    static constexpr double kAverageInterval = 60;

    // The process's monitor over the data manager's stores, made on the first call.
    static std::shared_ptr<KRCPUMonitor> shared();
    // A monitor of its own: the readers' delegate and a delegate of both stores.
    static std::shared_ptr<KRCPUMonitor> create(Dependencies dependencies);

    ~KRCPUMonitor() override;

    // Takes the process count and the intervals from the settings.
    void setup() override;
    // In the order process, load, average: one reading at once, then the aligned timer.
    void start() override;
    void stop() override;
    bool isRunning() const { return running_; }

    // On the reading thread; the result reaches the main queue.
    void readerDidReadWithResult(KRBaseReader& reader, const std::any& result) override;
    // Sets the count and lists the processes again at once.
    void cpuDataStoreNumOfTopProcessesDidChange(qint64 numOfTopProcesses) override;
    // Re-times the load and process timers while the monitor runs; the average timer stays.
    void settingsDataStoreUpdateFrequencyDidChange(qint64 interval) override;

    // Main thread.
    const std::optional<KRCPULoadInfo>& loadInfo() const { return loadInfo_; }
    const std::vector<KRCPULoadInfoItem>& loadInfoItems() const { return loadInfoItems_; }
    const std::vector<KRCPUProcess>& topProcesses() const { return topProcesses_; }
    const std::optional<std::array<double, 3>>& loadValues() const { return loadValues_; }

    const std::shared_ptr<KRCPULoadReader>& loadReader() const { return load_.reader; }
    const std::shared_ptr<KRCPUProcessReader>& processReader() const { return process_.reader; }
    const std::shared_ptr<KRCPUAverageReader>& averageReader() const { return average_.reader; }
    KRMonitorTimer& loadTimer() { return load_.timer; }
    KRMonitorTimer& processTimer() { return process_.timer; }
    KRMonitorTimer& averageTimer() { return average_.timer; }

private:
    // A reader with the lock that keeps its readings apart and the timer that drives it.
    template <typename Reader> struct Channel {
        std::shared_ptr<Reader> reader;
        std::mutex readMutex;
        KRMonitorTimer timer;
        void read();
    };

    struct Key {
        explicit Key() = default;
    };

public:
    KRCPUMonitor(Key, Dependencies dependencies);

private:
    QDateTime now() const;
    qint64 updateInterval() const;
    void processLoadInfo(const KRCPULoadInfo& loadInfo);
    template <typename Reader>
    void prepare(Channel<Reader>& channel, const std::weak_ptr<KRCPUMonitor>& weak);

    std::shared_ptr<KRCPUDataStore> cpuDataStore_;
    std::shared_ptr<KRSettingsDataStore> settingsDataStore_;
    Clock clock_;
    std::atomic<bool> running_{false};
    std::optional<KRCPULoadInfo> loadInfo_;
    std::vector<KRCPULoadInfoItem> loadInfoItems_;
    std::vector<KRCPUProcess> topProcesses_;
    std::optional<std::array<double, 3>> loadValues_;
    // Declared last, so their timers stop before anything their handlers reach goes away.
    Channel<KRCPUProcessReader> process_;
    Channel<KRCPULoadReader> load_;
    Channel<KRCPUAverageReader> average_;
};
