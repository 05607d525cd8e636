#include "core/monitoring/KRSensorMonitor.h"

#include "core/data/KRCoreDataStack.h"
#include "core/data/KRDataManager.h"
#include "core/data/KRGraphPointEntity.h"
#include "core/data/KRSensorDataStore.h"
#include "core/data/KRSensorEntity.h"
#include "core/data/KRUtils.h"
#include "core/monitoring/KRSensorMonitorDelegate.h"
#include "platform/foundation/KRMainQueue.h"
#include "platform/process/KRSharedInstance.h"

#include <QtCore/QHash>

#include <algorithm>
#include <cmath>

namespace {

// Periods of the graph views and of the purge, in seconds.
constexpr std::int32_t kHourPeriod = 10;
constexpr std::int32_t kDayPeriod = 240;
constexpr std::int32_t kWeekPeriod = 1800;
constexpr std::int32_t kOptimizePeriod = 300;

constexpr qint16 kHourRange = 0;
constexpr qint16 kDayRange = 1;
constexpr qint16 kWeekRange = 2;

constexpr qint16 kTemperatureCategory = 0;
constexpr qint16 kFanCategory = 1;

double secondsSince1970(const QDateTime& date) {
    return date.toMSecsSinceEpoch() / 1000.0;
}

// Samples between two ticks of a period. The settings give 2, 5 or 10 s; any other interval
// still counts at least one sample per tick.
std::int32_t samplesPerPeriod(std::int32_t periodSeconds, qint64 interval) {
    return static_cast<std::int32_t>(periodSeconds /
                                     std::clamp<qint64>(interval, 1, periodSeconds));
}

// The oldest time a graph of the range still shows: the first label of its time axis.
double cutOff(const QDateTime& now, quint32 timeRange) {
    const auto axis = KRUtils::xAxisWithCurrentDate(now, timeRange);
    return axis.isEmpty() ? secondsSince1970(now) : axis.first().first;
}

} // namespace

std::shared_ptr<KRSensorMonitor> KRSensorMonitor::shared() {
    static KRSharedInstance<KRSensorMonitor> instance([] {
        KRDataManager& manager = KRDataManager::shared();
        return create({manager.sensorDataStore(), manager.settingsDataStore(),
                       KRSensorReader::create(), nullptr});
    });
    return instance.get();
}

std::shared_ptr<KRSensorMonitor> KRSensorMonitor::create(Dependencies dependencies) {
    auto monitor = std::make_shared<KRSensorMonitor>(Key(), std::move(dependencies));
    monitor->sensorReader_->setDelegate(monitor);
    std::weak_ptr<KRSensorMonitor> weak = monitor;
    monitor->sensorTimer_.setHandler([weak] {
        if (const auto self = weak.lock()) {
            self->tick();
        }
    });
    if (monitor->settingsDataStore_) {
        monitor->settingsDataStore_->addDelegate(monitor);
    }
    return monitor;
}

KRSensorMonitor::KRSensorMonitor(Key, Dependencies dependencies)
    : sensorDataStore_(std::move(dependencies.sensorDataStore)),
      settingsDataStore_(std::move(dependencies.settingsDataStore)),
      sensorReader_(std::move(dependencies.sensorReader)), clock_(std::move(dependencies.clock)) {}

KRSensorMonitor::~KRSensorMonitor() {
    sensorTimer_.stop();
}

QDateTime KRSensorMonitor::now() const {
    return clock_ ? clock_() : QDateTime::currentDateTimeUtc();
}

qint64 KRSensorMonitor::updateInterval() const {
    return settingsDataStore_ ? settingsDataStore_->updateInterval() : 0;
}

void KRSensorMonitor::setup() {
    const auto sensors = sensorReader_->getAllSensors();
    allSensors_ = sensors ? *sensors : KRSensorReader::SensorList();
}

void KRSensorMonitor::start() {
    rows_.clear();
    targets_.clear();
    plannedSensors_.clear();
    timerCountForHour_ = 0;
    timerCountForDay_ = 0;
    timerCountForWeek_ = 0;
    timerCountForOptimize_ = 0;
    removeOutOfDateGraphPoints();
    for (const auto& row : sensorDataStore_->allSensors()) {
        row->setRecordedMinValue(row->finalRecordedMinValue());
        row->setRecordedMaxValue(row->finalRecordedMaxValue());
    }
    sensorReader_->setShowHIDSensors(sensorDataStore_->showHIDSensors());
    sensorReader_->setShowComputedSensors(sensorDataStore_->showComputedSensors());
    sensorReader_->setShowUnknownSensors(sensorDataStore_->showUnknownSensors());
    readNow();
    runningInterval_ = updateInterval();
    sensorTimer_.setInterval(static_cast<double>(runningInterval_));
    sensorTimer_.start(false);
}

void KRSensorMonitor::readNow() {
    ++pendingDeliveries_;
    std::lock_guard lock(readMutex_);
    sensorReader_->read();
}

void KRSensorMonitor::tick() {
    // The main thread still holds the previous delivery of these same sensor objects.
    int idle = 0;
    if (!pendingDeliveries_.compare_exchange_strong(idle, 1)) {
        return;
    }
    std::lock_guard lock(readMutex_);
    sensorReader_->read();
}

void KRSensorMonitor::readerDidReadWithResult(KRBaseReader& reader, const std::any& result) {
    if (&reader != sensorReader_.get()) {
        return;
    }
    const auto* sensors = std::any_cast<std::shared_ptr<const KRSensorReader::SensorList>>(&result);
    if (sensors && *sensors) {
        allSensors_ = **sensors;
        updateSensorData();
        forEachDelegate<KRSensorMonitorDelegate>([this](KRSensorMonitorDelegate& delegate) {
            delegate.sensorMonitorDidReadSensors(allSensors_);
        });
    }
    int pending = pendingDeliveries_.load();
    while (pending > 0 && !pendingDeliveries_.compare_exchange_weak(pending, pending - 1)) {
    }
}

void KRSensorMonitor::updateSensorData() {
    const bool showHID = sensorDataStore_->showHIDSensors();
    const bool showComputed = sensorDataStore_->showComputedSensors();
    const bool showUnknown = sensorDataStore_->showUnknownSensors();
    const qint64 interval = updateInterval();
    const bool hourTick = timerCountForHour_ == samplesPerPeriod(kHourPeriod, interval) - 1;
    const bool dayTick = timerCountForDay_ == samplesPerPeriod(kDayPeriod, interval) - 1;
    const bool weekTick = timerCountForWeek_ == samplesPerPeriod(kWeekPeriod, interval) - 1;
    const bool graphTick = hourTick || dayTick || weekTick;
    const double pointX = secondsSince1970(now());

    // One fetch for all rows rather than one per sensor, and only when another process wrote the
    // store since: otherwise the rows of the previous sample are what the store holds. The first
    // row of a key wins, as in a lookup by key. The delegates (the CSV log) read these rows too.
    const auto version = sensorDataStore_->storeVersion();
    const bool refetch = rows_.isEmpty() || !version || version != rowsVersion_;
    if (refetch) {
        QHash<QString, std::shared_ptr<KRSensorEntity>> rows;
        for (auto& row : sensorDataStore_->allSensors()) {
            const QString key = row->key();
            if (!rows.contains(key)) {
                rows.insert(key, std::move(row));
            }
        }
        rows_ = std::move(rows);
        rowsVersion_ = version;
    }
    // Which row each sensor updates, and whether it is shown, change only with the rows, the
    // reader's list or the display flags.
    const std::array<bool, 3> flags{showHID, showComputed, showUnknown};
    if (refetch || flags != targetFlags_ || plannedSensors_ != allSensors_) {
        targets_.clear();
        for (const auto& sensor : allSensors_) {
            const auto found = rows_.constFind(sensor->key());
            if (found == rows_.cend()) {
                continue;
            }
            const auto& row = found.value();
            const qint16 source = row->sourceType();
            if ((!showHID && source == KRSensorSourceHID) ||
                (!showComputed && source == KRSensorSourceComputed) ||
                (!showUnknown && row->isUnknownSensor())) {
                continue;
            }
            const qint16 category = row->categoryType();
            targets_.push_back(
                {sensor.get(), row, category != kTemperatureCategory && category != kFanCategory});
        }
        plannedSensors_ = allSensors_;
        targetFlags_ = flags;
    }
    for (const auto& [sensor, row, axisBounds] : targets_) {
        const double value = sensor->value();
        row->setValue(value);
        if (row->recordedMinValue() > value) {
            row->setRecordedMinValue(value);
        }
        if (value > row->recordedMaxValue()) {
            row->setRecordedMaxValue(value);
        }
        if (!graphTick) {
            continue;
        }
        for (const auto& [due, range] :
             {std::pair{hourTick, kHourRange}, {dayTick, kDayRange}, {weekTick, kWeekRange}}) {
            if (!due) {
                continue;
            }
            if (const auto point = sensorDataStore_->createGraphPoint()) {
                point->setPointX(pointX);
                point->setPointY(value);
                point->setTimeRange(range);
                // The inverse is ordered: the point goes to the end of the row's history.
                point->setSensor(row);
            }
        }
        if (axisBounds) {
            double minValue = std::floor(row->recordedMinValue());
            const double maxValue = std::ceil(row->recordedMaxValue());
            if (minValue == maxValue) {
                minValue *= 0.9;
            }
            row->setMinValue(minValue);
            row->setMaxValue(maxValue);
        }
    }
    sensorDataStore_->save();
    checkToRemoveOutOfDateGraphPoints();
}

void KRSensorMonitor::checkToRemoveOutOfDateGraphPoints() {
    const qint64 interval = updateInterval();
    const auto advance = [interval](std::int32_t& counter, std::int32_t period) {
        counter = samplesPerPeriod(period, interval) == counter + 1 ? 0 : counter + 1;
    };
    advance(timerCountForHour_, kHourPeriod);
    advance(timerCountForDay_, kDayPeriod);
    advance(timerCountForWeek_, kWeekPeriod);
    advance(timerCountForOptimize_, kOptimizePeriod);
    if (timerCountForOptimize_ == 0) {
        removeOutOfDateGraphPoints();
    }
}

void KRSensorMonitor::removeOutOfDateGraphPoints() {
    const QDateTime date = now();
    using P = KRPredicate;
    const QString range = QStringLiteral("timeRange");
    const auto olderThan = [](double cutOffTime) {
        return P::compare(QStringLiteral("pointX"), P::Operator::Less, cutOffTime);
    };
    // A point of any other range counts as a week point. One predicate, deleted in the store at
    // once: the cost follows what goes, and the kept points keep their places.
    const P otherRange = P::equal(range, QVariant()) ||
                         P::compare(range, P::Operator::Less, kHourRange) ||
                         P::compare(range, P::Operator::Greater, kWeekRange);
    const double weekCutOff = cutOff(date, kWeekRange);
    const P outOfDate = (P::equal(range, kHourRange) && olderThan(cutOff(date, kHourRange))) ||
                        (P::equal(range, kDayRange) && olderThan(cutOff(date, kDayRange))) ||
                        (P::equal(range, kWeekRange) && olderThan(weekCutOff)) ||
                        (otherRange && olderThan(weekCutOff));
    sensorDataStore_->deleteGraphPoints(outOfDate);
}

void KRSensorMonitor::settingsDataStoreUpdateFrequencyDidChange(qint64 interval) {
    // Any process of the user can send this notification, as often as it likes: a restart (a
    // purge and a read on the main thread) follows only a real change, and all the notifications
    // that arrive before it runs share it.
    if (restartPending_ || interval == runningInterval_) {
        return;
    }
    restartPending_ = true;
    KRMainQueue::async([weak = weak_from_this()] {
        const auto self = weak.lock();
        if (!self) {
            return;
        }
        self->restartPending_ = false;
        const qint64 current = self->updateInterval();
        if (current == self->runningInterval_) {
            return;
        }
        if (const auto& stack = self->sensorDataStore_->coreDataStack()) {
            stack->setStalenessInterval(static_cast<double>(current));
        }
        self->start();
    });
}
