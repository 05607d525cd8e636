/*
 * Drives three independent channels, each a reader, a lock and a timer, and turns their readings
 * into state that the main thread owns. A timer tick or a direct call reads a channel; the reader
 * reports to readerDidReadWithResult(), which copies the result and queues it to the main queue,
 * where it is stored before the delegates hear of it. Only the load readings also feed a history,
 * trimmed at each new one. setup() should come before start(), since it gives the timers their
 * intervals and the process reader its count.
 */
#include "core/monitoring/KRCPUMonitor.h"

#include "core/data/KRDataManager.h"
#include "core/data/KRUtils.h"
#include "core/monitoring/KRCPUMonitorDelegate.h"
#include "core/sensing/KRCPUAverageReader.h"
#include "core/sensing/KRCPULoadReader.h"
#include "core/sensing/KRCPUProcessReader.h"
#include "platform/foundation/KRMainQueue.h"
#include "platform/process/KRSharedInstance.h"

#include <algorithm>

namespace {

// The usage graph's time range: the last minute.
constexpr quint32 kMinuteRange = 3;

double secondsSince1970(const QDateTime& date) {
    return date.toMSecsSinceEpoch() / 1000.0;
}

} // namespace

// The lock is held for the whole reading, so a second caller waits and then takes a reading of its
// own. The mutex is not recursive: code that runs inside a reading must not read the same channel
// again.
template <typename Reader> void KRCPUMonitor::Channel<Reader>::read() {
    std::lock_guard lock(readMutex);
    reader->read();
}

std::shared_ptr<KRCPUMonitor> KRCPUMonitor::shared() {
    static KRSharedInstance<KRCPUMonitor> instance([] {
        KRDataManager& manager = KRDataManager::shared();
        return create({manager.cpuDataStore(), manager.settingsDataStore(),
                       std::make_shared<KRCPULoadReader>(), std::make_shared<KRCPUProcessReader>(),
                       std::make_shared<KRCPUAverageReader>(), nullptr});
    });
    return instance.get();
}

std::shared_ptr<KRCPUMonitor> KRCPUMonitor::create(Dependencies dependencies) {
    // The wiring happens here and not in the constructor because weak pointers to the monitor work
    // only once make_shared has returned. The private Key type keeps other code from calling the
    // public constructor directly.
    auto monitor = std::make_shared<KRCPUMonitor>(Key(), std::move(dependencies));
    const std::weak_ptr<KRCPUMonitor> weak = monitor;
    monitor->prepare(monitor->process_, weak);
    monitor->prepare(monitor->load_, weak);
    monitor->prepare(monitor->average_, weak);
    monitor->load_.timer.setIdentifier(QStringLiteral("cpu_load"));
    if (monitor->cpuDataStore_) {
        monitor->cpuDataStore_->addDelegate(monitor);
    }
    if (monitor->settingsDataStore_) {
        monitor->settingsDataStore_->addDelegate(monitor);
    }
    return monitor;
}

template <typename Reader>
void KRCPUMonitor::prepare(Channel<Reader>& channel, const std::weak_ptr<KRCPUMonitor>& weak) {
    channel.reader->setDelegate(weak.lock());
    // The channel is a member of the monitor, so the captured reference is valid only while the
    // monitor lives; the locked pointer keeps it alive through the reading. Capturing a shared
    // pointer instead would make the monitor own itself through its timer.
    channel.timer.setHandler([weak, &channel] {
        if (const auto self = weak.lock()) {
            channel.read();
        }
    });
    channel.timer.setWallClock([weak] {
        const auto self = weak.lock();
        return secondsSince1970(self ? self->now() : QDateTime::currentDateTimeUtc());
    });
    const std::weak_ptr<KRSettingsDataStore> settings = settingsDataStore_;
    channel.timer.setSyncStartTimeSource([settings] {
        const auto store = settings.lock();
        return store ? store->syncStartTime() : 0;
    });
}

KRCPUMonitor::KRCPUMonitor(Key, Dependencies dependencies)
    : cpuDataStore_(std::move(dependencies.cpuDataStore)),
      settingsDataStore_(std::move(dependencies.settingsDataStore)),
      clock_(std::move(dependencies.clock)) {
    process_.reader = std::move(dependencies.processReader);
    load_.reader = std::move(dependencies.loadReader);
    average_.reader = std::move(dependencies.averageReader);
}

KRCPUMonitor::~KRCPUMonitor() {
    process_.timer.stop();
    load_.timer.stop();
    average_.timer.stop();
}

QDateTime KRCPUMonitor::now() const {
    return clock_ ? clock_() : QDateTime::currentDateTimeUtc();
}

qint64 KRCPUMonitor::updateInterval() const {
    return settingsDataStore_ ? settingsDataStore_->updateInterval() : 0;
}

void KRCPUMonitor::setup() {
    if (cpuDataStore_) {
        process_.reader->setNumberOfProcesses(static_cast<int>(cpuDataStore_->numOfTopProcesses()));
    }
    const auto interval = static_cast<double>(updateInterval());
    process_.timer.setInterval(interval);
    load_.timer.setInterval(interval);
    average_.timer.setInterval(kAverageInterval);
}

void KRCPUMonitor::start() {
    running_ = true;
    // The first readings run on the calling thread, so start() returns only after all three are
    // done, and results need not wait for the first tick, which for the averages could be up to 60
    // s away.
    process_.read();
    process_.timer.start(true);
    load_.read();
    load_.timer.start(true);
    average_.read();
    average_.timer.start(true);
}

// Results already queued to the main queue are still stored and delivered after this, because the
// queued blocks test only whether the monitor is alive, not whether it runs.
void KRCPUMonitor::stop() {
    running_ = false;
    process_.timer.stop();
    load_.timer.stop();
    average_.timer.stop();
}

void KRCPUMonitor::readerDidReadWithResult(KRBaseReader& reader, const std::any& result) {
    const std::weak_ptr<KRCPUMonitor> weak = weak_from_this();
    // The reader's address selects the branch, and the pointer form of any_cast gives null for an
    // unexpected type, so such a result is dropped without an exception. Each block owns a copy of
    // the result, as the reference need not outlive this call.
    if (&reader == process_.reader.get()) {
        if (const auto* processes = std::any_cast<std::vector<KRCPUProcess>>(&result)) {
            KRMainQueue::async([weak, processes = *processes] {
                if (const auto self = weak.lock()) {
                    self->topProcesses_ = processes;
                    self->forEachDelegate<KRCPUMonitorDelegate>([&](KRCPUMonitorDelegate& d) {
                        d.cpuMonitorDidReadTopProcesses(self->topProcesses_);
                    });
                }
            });
        }
    } else if (&reader == load_.reader.get()) {
        if (const auto* loadInfo = std::any_cast<KRCPULoadInfo>(&result)) {
            KRMainQueue::async([weak, loadInfo = *loadInfo] {
                if (const auto self = weak.lock()) {
                    self->processLoadInfo(loadInfo);
                    self->forEachDelegate<KRCPUMonitorDelegate>([&](KRCPUMonitorDelegate& d) {
                        d.cpuMonitorDidReadLoadInfo(*self->loadInfo_);
                    });
                }
            });
        }
    } else if (&reader == average_.reader.get()) {
        if (const auto* values = std::any_cast<std::array<double, 3>>(&result)) {
            KRMainQueue::async([weak, values = *values] {
                if (const auto self = weak.lock()) {
                    self->loadValues_ = values;
                    self->forEachDelegate<KRCPUMonitorDelegate>([&](KRCPUMonitorDelegate& d) {
                        d.cpuMonitorDidReadLoadAverage(*self->loadValues_);
                    });
                }
            });
        }
    }
}

void KRCPUMonitor::processLoadInfo(const KRCPULoadInfo& loadInfo) {
    loadInfo_ = loadInfo;
    const QDateTime date = now();
    loadInfoItems_.push_back({secondsSince1970(date), loadInfo});
    const auto axis = KRUtils::xAxisWithCurrentDate(date, kMinuteRange);
    const double start = axis.isEmpty() ? secondsSince1970(date) : axis.first().first;
    // Half an interval of slack keeps an item taken slightly before the graph's left edge. With
    // the first axis entry at 940 s and an interval of 5 s the limit is 937.5: an item at 937.5
    // stays and one at 937.4 goes.
    const double oldest = start - static_cast<double>(updateInterval()) / 2;
    std::erase_if(loadInfoItems_,
                  [oldest](const KRCPULoadInfoItem& item) { return item.timeInterval < oldest; });
}

void KRCPUMonitor::cpuDataStoreNumOfTopProcessesDidChange(qint64 numOfTopProcesses) {
    process_.reader->setNumberOfProcesses(static_cast<int>(numOfTopProcesses));
    // This reading does not depend on running_, so a changed count refreshes the list even while
    // the monitor is stopped.
    process_.read();
}

void KRCPUMonitor::settingsDataStoreUpdateFrequencyDidChange(qint64 interval) {
    process_.timer.setInterval(static_cast<double>(interval));
    load_.timer.setInterval(static_cast<double>(interval));
    // The intervals above are set in either case, so a stopped monitor uses the new one at its
    // next start(); only a running one has its timers started again here.
    if (running_) {
        process_.timer.start(true);
        load_.timer.start(true);
    }
}
