#include "tools/screens-gallery/KRScreensFixture.h"

#include "core/data/KRDataManager.h"
#include "core/data/KRPrefData.h"
#include "core/data/KRSensorDataStore.h"
#include "core/data/KRSettingsDataStore.h"
#include "core/monitoring/KRSensorMonitor.h"
#include "core/sensing/KRSensorReader.h"
#include "platform/foundation/KRMainQueue.h"
#include "platform/iokit/KRMachineProfile.h"
#include "platform/process/KRSharedStateReset.h"

#include <QtCore/QDeadlineTimer>

#include <algorithm>

#include <chrono>
#include <mutex>

namespace {

// The update frequency setting whose interval is 10 s.
constexpr qint64 kTenSecondFrequency = 2;
// Only there so a broken build ends: it measures nothing.
constexpr std::chrono::seconds kBuildLimit{120};
constexpr int kSamplesBeforeRestart = 30;

} // namespace

KRScreensFixture* KRScreensFixture::shared(int samples, QString* error) {
    static std::mutex mutex;
    static bool built = false;
    static QString failure;
    static std::unique_ptr<KRScreensFixture> instance;
    std::lock_guard lock(mutex);
    if (!built) {
        built = true;
        std::unique_ptr<KRScreensFixture> fixture(new KRScreensFixture);
        instance = fixture->build(samples, &failure) ? std::move(fixture) : nullptr;
        // The tests' reset drops it with the data manager it was built in.
        KRSharedStateReset::add([] {
            std::unique_ptr<KRScreensFixture> gone;
            std::lock_guard lock(mutex);
            gone.swap(instance);
            failure.clear();
            built = false;
        });
    }
    if (!instance && error) {
        *error = failure;
    }
    return instance.get();
}

KRScreensFixture::~KRScreensFixture() = default;

bool KRScreensFixture::build(int samples, QString* error) {
    std::string profileError;
    if (!KRMachineProfile::selected(&profileError)) {
        *error = QStringLiteral("no simulated Mac: %1").arg(QString::fromStdString(profileError));
        return false;
    }
    machineName_ = QString::fromStdString(KRMachineProfile::selectedName());

    KRDataManager::setupWithAppMode(KRAppModeMain);
    KRDataManager& manager = KRDataManager::shared();
    manager.buildDatabase();
    QDeadlineTimer deadline(kBuildLimit);
    while (!manager.dataSetReady() && !deadline.hasExpired()) {
        KRMainQueue::drainFor(std::chrono::milliseconds(20));
    }
    if (!manager.dataSetReady()) {
        *error = QStringLiteral("the database build of %1 did not finish").arg(machineName_);
        return false;
    }
    sensorDataStore_ = manager.sensorDataStore();
    if (sensorDataStore_->allSensors().isEmpty()) {
        *error = QStringLiteral("the database of %1 has no sensors").arg(machineName_);
        return false;
    }

    // Written without the broadcast, which would re-time the monitor into a running timer.
    manager.prefData()->setObject(kTenSecondFrequency, KRSettingsDataStore::kUpdateFrequencyKey);
    // Two starts take a sample each.
    samples = std::max(samples, 2);
    now_ = QDateTime::currentDateTimeUtc().addSecs(-qint64(kSampleSeconds) * (samples - 1));
    sensorReader_ = KRSensorReader::create();
    sensorMonitor_ = KRSensorMonitor::create(
        {sensorDataStore_, manager.settingsDataStore(), sensorReader_, [this] { return now_; }});
    sensorMonitor_->setup();
    // The helper's first start, with its first sample; after a few minutes it starts again, as
    // after a login, and takes its recorded extremes from the history it has.
    const int beforeRestart = std::min(samples - 2, kSamplesBeforeRestart);
    startMonitor();
    sample(beforeRestart);
    now_ = now_.addSecs(kSampleSeconds);
    startMonitor();
    sample(samples - 2 - beforeRestart);
    return true;
}

void KRScreensFixture::startMonitor() {
    // The start reads once; the samples after it come from here rather than from its timer.
    sensorMonitor_->start();
    sensorMonitor_->sensorTimer().stop();
    KRMainQueue::drain();
}

void KRScreensFixture::sample(int count) {
    for (int i = 0; i < count; ++i) {
        now_ = now_.addSecs(kSampleSeconds);
        // The read hands its result to the main queue, where the monitor stores it.
        sensorReader_->read();
        KRMainQueue::drain();
    }
}
