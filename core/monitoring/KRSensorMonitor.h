#pragma once

#include "core/data/KRSettingsDataStore.h"
#include "core/monitoring/KRBaseMonitor.h"
#include "core/monitoring/KRMonitorTimer.h"
#include "core/sensing/KRBaseReaderDelegate.h"
#include "core/sensing/KRSensorReader.h"

#include <QtCore/QDateTime>
#include <QtCore/QHash>
#include <QtCore/QString>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class KRSensorDataStore;
class KRSensorEntity;

// The sampling loop of the helper: every update interval it reads all sensors, stores each value
// with its recorded extremes, adds hour, day and week graph points on their own ticks, purges
// history that has left its graph, saves, and then hands the sensor list to its delegates in the
// order they were added. Reads run on the timer's worker (the first of each start on the calling
// thread); everything else on the main thread. A tick that comes while the previous delivery is
// still waiting for the main thread is skipped, so a read never changes the sensor objects while
// the main thread stores them or the delegates look at them.
class KRSensorMonitor : public KRBaseMonitor,
                        public KRBaseReaderDelegate,
                        public KRSettingsDataStoreDelegate,
                        public std::enable_shared_from_this<KRSensorMonitor> {
public:
    using Clock = std::function<QDateTime()>;

    struct Dependencies {
        std::shared_ptr<KRSensorDataStore> sensorDataStore;
        std::shared_ptr<KRSettingsDataStore> settingsDataStore;
        std::shared_ptr<KRSensorReader> sensorReader;
        // The time of graph points and purges; the system clock when unset.
        Clock clock;
    };

    // The process's monitor over the data manager's stores, made on the first call.
    static std::shared_ptr<KRSensorMonitor> shared();
    // A monitor of its own: the reader's delegate and a delegate of the settings store.
    static std::shared_ptr<KRSensorMonitor> create(Dependencies dependencies);

    ~KRSensorMonitor() override;

    // The reader's sensor list.
    void setup() override;
    // Restarts the counters, purges, resets the recorded extremes from history, copies the
    // display flags into the reader, reads once at once and starts the timer.
    void start() override;

    void readerDidReadWithResult(KRBaseReader& reader, const std::any& result) override;
    // Re-times the loop when the interval changed: soon after, on the main queue, the store's
    // staleness interval follows and a new start runs. Changes that arrive before it share it.
    void settingsDataStoreUpdateFrequencyDidChange(qint64 interval) override;

    // The steps of one sample, on the main thread.
    void updateSensorData();
    void checkToRemoveOutOfDateGraphPoints();
    void removeOutOfDateGraphPoints();

    const KRSensorReader::SensorList& allSensors() const { return allSensors_; }
    // The stored rows by key as the last sample left them; empty before the first sample.
    const QHash<QString, std::shared_ptr<KRSensorEntity>>& storedRows() const { return rows_; }
    const std::shared_ptr<KRSensorReader>& sensorReader() const { return sensorReader_; }
    KRMonitorTimer& sensorTimer() { return sensorTimer_; }

    std::int32_t timerCountForHour() const { return timerCountForHour_; }
    std::int32_t timerCountForDay() const { return timerCountForDay_; }
    std::int32_t timerCountForWeek() const { return timerCountForWeek_; }
    std::int32_t timerCountForOptimize() const { return timerCountForOptimize_; }

private:
    struct Key {
        explicit Key() = default;
    };

public:
    KRSensorMonitor(Key, Dependencies dependencies);

private:
    qint64 updateInterval() const;
    QDateTime now() const;
    void readNow();
    void tick();

    std::shared_ptr<KRSensorDataStore> sensorDataStore_;
    std::shared_ptr<KRSettingsDataStore> settingsDataStore_;
    std::shared_ptr<KRSensorReader> sensorReader_;
    Clock clock_;
    KRSensorReader::SensorList allSensors_;
    QHash<QString, std::shared_ptr<KRSensorEntity>> rows_;
    std::optional<qint64> rowsVersion_;
    // The rows a sample writes, in the reader's order: a voltage, current or power row also
    // gets its graph's axis bounds.
    struct Target {
        KRSensor* sensor;
        std::shared_ptr<KRSensorEntity> row;
        bool axisBounds;
    };
    std::vector<Target> targets_;
    KRSensorReader::SensorList plannedSensors_;
    std::array<bool, 3> targetFlags_{};
    std::int32_t timerCountForHour_ = 0;
    std::int32_t timerCountForDay_ = 0;
    std::int32_t timerCountForWeek_ = 0;
    std::int32_t timerCountForOptimize_ = 0;
    // The interval of the last start (none before the first), and whether a restart for a
    // changed interval is queued. Main thread only.
    qint64 runningInterval_ = -1;
    bool restartPending_ = false;
    // One read at a time: the read at a start may meet a tick on the worker.
    std::mutex readMutex_;
    // Reads whose delivery the main thread has not handled yet.
    std::atomic<int> pendingDeliveries_{0};
    // Declared last, so it stops before anything its handler reaches goes away.
    KRMonitorTimer sensorTimer_;
};
