#pragma once

#include <QtCore/QDateTime>
#include <QtCore/QString>

#include <memory>

class KRSensorDataStore;
class KRSensorMonitor;
class KRSensorReader;

// The store of a simulated Mac as the main application has it, with history: the database built
// as at the main application's start (app mode 3), then samples of the sensor monitor taken in
// this process, one every 10 s of an injected clock that ends at the present, so graphs of the
// last hour show real readings; the monitor starts twice, as the helper does after its first
// run, so the recorded extremes come from the history. The machine is the simulated profile of
// KELVARA_MACHINE. One per process; main thread only. The caller gives the process its own XDG
// folders and session bus (or none), since the build and the settings broadcast.
class KRScreensFixture {
public:
    // Seconds of the clock between two samples; every sample is an hour-graph tick.
    static constexpr int kSampleSeconds = 10;
    // An hour of samples.
    static constexpr int kHourOfSamples = 360;

    // Builds the fixture on the first call, with that many samples (at least two); later calls
    // return it as it is. Null, with the reason, when the build failed.
    static KRScreensFixture* shared(int samples = kHourOfSamples, QString* error = nullptr);

    KRScreensFixture(const KRScreensFixture&) = delete;
    KRScreensFixture& operator=(const KRScreensFixture&) = delete;
    ~KRScreensFixture();

    // The profile name of the simulated Mac.
    const QString& machineName() const { return machineName_; }
    // The time of the last sample.
    const QDateTime& now() const { return now_; }
    const std::shared_ptr<KRSensorDataStore>& sensorDataStore() const { return sensorDataStore_; }
    const std::shared_ptr<KRSensorMonitor>& sensorMonitor() const { return sensorMonitor_; }

    // Takes more samples, each kSampleSeconds after the last.
    void sample(int count);

private:
    KRScreensFixture() = default;
    bool build(int samples, QString* error);
    void startMonitor();

    QString machineName_;
    QDateTime now_;
    std::shared_ptr<KRSensorDataStore> sensorDataStore_;
    std::shared_ptr<KRSensorReader> sensorReader_;
    std::shared_ptr<KRSensorMonitor> sensorMonitor_;
};
