/*
 * Chooses fan speeds by the store's control mode and hands them to the sensor writer. start() is
 * the common entry: sensor readings in automatic mode and the update notification both lead to it,
 * and it reads the mode and the fan list afresh. In automatic mode the matching condition with the
 * highest threshold becomes the active one, and checkToFireAutoBoostFanController() acts only on a
 * transition. That transition is judged from activeFanCondition_ together with the store's
 * didAutoBoost flag, so the two must be changed in step.
 */
#include "core/monitoring/KRFanController.h"

#include "core/data/KRDataManager.h"
#include "core/data/KRFanConditionEntity.h"
#include "core/data/KRFanSetEntity.h"
#include "core/data/KRNotificationUtils.h"
#include "core/data/KRSensorDataStore.h"
#include "core/data/KRSensorEntity.h"
#include "core/data/KRSensorFormatter.h"
#include "core/data/KRSettingsDataStore.h"
#include "core/data/KRUtils.h"
#include "core/monitoring/KRSensorMonitor.h"
#include "core/sensing/KRPermissionHelper.h"
#include "core/sensing/KRSensorWriter.h"
#include "platform/foundation/KRMainQueue.h"
#include "platform/iokit/KRSMCKey.h"
#include "platform/process/KRSharedInstance.h"

#include <algorithm>
#include <cmath>
#include <limits>

const QString KRFanController::kFanControllerShouldUpdateNotification =
    QStringLiteral("KRFanControllerShouldUpdateNotification");
const QString KRFanController::kFanControllerAutoBoostActiveNotification =
    QStringLiteral("KRFanControllerAutoBoostActiveNotification");

namespace {

const QString kMissing = QStringLiteral("--");

QString orMissing(const QString& text) {
    return text.isEmpty() ? kMissing : text;
}

// A value in the user's unit, rounded to the nearest integer with halves away from zero, at or
// above the threshold.
bool reaches(const KRSensorEntity& sensor, double threshold) {
    // The threshold is compared in the user's unit, after rounding: 69.5 becomes 70 and reaches a
    // threshold of 70, while 69.4 becomes 69 and does not.
    return std::round(sensor.convertedValue()) >= threshold;
}

} // namespace

std::shared_ptr<KRFanController> KRFanController::shared() {
    static KRSharedInstance<KRFanController> instance([] {
        KRDataManager& manager = KRDataManager::shared();
        return create({manager.sensorDataStore(), manager.settingsDataStore(),
                       KRSensorMonitor::shared(), nullptr, nullptr, nullptr, nullptr});
    });
    return instance.get();
}

std::shared_ptr<KRFanController> KRFanController::create(Dependencies dependencies) {
    // Unset functions and an unset writer get the real implementations. A null sensor monitor
    // stays null, which gives a controller that setup() does not attach to any readings.
    if (!dependencies.sensorWriter) {
        dependencies.sensorWriter = std::make_shared<KRSensorWriter>();
    }
    if (!dependencies.powerSourceState) {
        dependencies.powerSourceState = [] { return KRPowerMonitor::shared()->powerSourceState(); };
    }
    if (!dependencies.isExternalDisplayConnected) {
        dependencies.isExternalDisplayConnected = [] {
            return KRUtils::isExternalDisplayConnected();
        };
    }
    if (!dependencies.isSMCPermissionGranted) {
        dependencies.isSMCPermissionGranted = [] {
            return KRPermissionHelper::isSMCPermissionGranted();
        };
    }
    auto controller = std::make_shared<KRFanController>(Key(), std::move(dependencies));
    KRDistributedNotificationCenter::defaultCenter().addObserver(
        controller, kFanControllerShouldUpdateNotification);
    return controller;
}

KRFanController::KRFanController(Key, Dependencies dependencies)
    : dependencies_(std::move(dependencies)) {}

std::optional<unsigned long> KRFanController::fanNumberFromKey(const QString& key) {
    // Plain decimal digits only: no sign, blanks or other forms a lenient parse would take.
    const bool decimal =
        !key.isEmpty() && key.size() <= 2 &&
        std::all_of(key.begin(), key.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    if (!decimal) {
        return std::nullopt;
    }
    // At most two digits arrive here, so the conversion cannot overflow. "07" gives 7, while "+1"
    // and "100" were turned away above; the number must still lie below FanNumberCount.
    const unsigned long number = key.toULong();
    return number < KRSMCKey::FanNumberCount ? std::optional(number) : std::nullopt;
}

void KRFanController::setup() {
    fanSensors_ = dependencies_.sensorDataStore->fanSensors();
    if (dependencies_.sensorMonitor) {
        dependencies_.sensorMonitor->addDelegate(shared_from_this());
    }
}

void KRFanController::start() {
    // Without the permission nothing is written and the automatic mode's state stays as it was, so
    // a later call with the permission carries on from there.
    if (!dependencies_.isSMCPermissionGranted()) {
        return;
    }
    KRSensorDataStore& store = *dependencies_.sensorDataStore;
    fanSensors_ = store.fanSensors();
    switch (store.fanControlMode()) {
    case KRSensorDataStore::FanControlSystem:
        writeMinimumSpeeds();
        break;
    case KRSensorDataStore::FanControlManual:
        // With no manual set chosen, nothing is written and the fans keep the speeds they were
        // last given.
        if (const auto fanSet = store.manualFanSet()) {
            writeFanSet(*fanSet);
        }
        break;
    default:
        handleAutoBoostFanController();
        break;
    }
}

// Acts whatever the control mode is and leaves the stored mode alone, so a later start() applies
// that mode again.
void KRFanController::returnFansToSystem() {
    if (!dependencies_.isSMCPermissionGranted()) {
        return;
    }
    fanSensors_ = dependencies_.sensorDataStore->fanSensors();
    writeMinimumSpeeds();
}

void KRFanController::returnDataManagerFansToSystem() {
    KRDataManager& manager = KRDataManager::shared();
    // A short-lived controller is enough, as the writes are made before the statement ends. It has
    // no sensor monitor, and the last four null arguments select the defaults of create().
    create({manager.sensorDataStore(), manager.settingsDataStore(), nullptr, nullptr, nullptr,
            nullptr, nullptr})
        ->returnFansToSystem();
}

void KRFanController::writeSpeed(const KRSensorEntity& fan, double speed, bool autoMode) {
    const auto number = fanNumberFromKey(fan.key());
    // The writer takes whole rpm; what no fan can turn at is not handed on.
    if (!number || !std::isfinite(speed) || speed < 0 ||
        speed >= double(std::numeric_limits<std::uint32_t>::max())) {
        return;
    }
    // The cast drops the fraction, so 1999.9 is written as 1999. The checks above also keep it
    // defined, since converting a NaN or an out-of-range double to an integer is undefined.
    dependencies_.sensorWriter->setSpeed(static_cast<unsigned long>(speed), *number, autoMode);
}

void KRFanController::writeMinimumSpeeds() {
    for (const auto& fan : fanSensors_) {
        // A fan with a negative minimum is skipped, having no speed that could be written.
        if (fan->minValue() >= 0) {
            writeSpeed(*fan, fan->minValue(), true);
        }
    }
}

void KRFanController::writeFanSet(const KRFanSetEntity& fanSet) {
    const QVariantMap speeds = fanSet.valueDict().value_or(QVariantMap());
    for (const auto& fan : fanSensors_) {
        const auto entry = speeds.constFind(fan->key());
        if (entry == speeds.constEnd()) {
            continue;
        }
        bool isNumber = false;
        const double speed = entry->toDouble(&isNumber);
        // A speed outside the fan's range is skipped, not clamped: for a fan of 1200 to 6000 rpm
        // an entry of 6500 writes nothing. Fans that the set does not name are likewise left at
        // their present speed.
        if (isNumber && fan->minValue() <= speed && speed <= fan->maxValue()) {
            writeSpeed(*fan, speed, false);
        }
    }
}

bool KRFanController::isMatchAutoBoostCondition(const KRFanConditionEntity& condition) const {
    const unsigned state = dependencies_.powerSourceState();
    // A negative stored state counts as 0, which also keeps the cast to unsigned from giving a
    // huge number. The power test is waived when either side is the unknown state; otherwise both
    // must be equal.
    const auto required = static_cast<unsigned>(std::max<qint16>(condition.batteryState(), 0));
    const bool power = state == KRPowerSourceStateUnknown || required == state ||
                       required == KRPowerSourceStateUnknown;
    // A condition can ask for an external display but not for its absence. The display query runs
    // only for conditions that ask.
    const bool display =
        !condition.externalDisplayConnected() || dependencies_.isExternalDisplayConnected();
    return power && display;
}

void KRFanController::handleAutoBoostFanController() {
    KRSensorDataStore& store = *dependencies_.sensorDataStore;
    auto conditions = store.allFanConditions();
    // The loop below stops at the first match, so this order makes the highest reached threshold
    // win. With thresholds 60, 80 and 70 on a sensor at 75, the 80 fails and the 70 is taken. The
    // stable sort leaves equal thresholds in the store's order.
    std::stable_sort(conditions.begin(), conditions.end(),
                     [](const auto& a, const auto& b) { return a->threshold() > b->threshold(); });
    std::shared_ptr<KRFanConditionEntity> winner;
    std::shared_ptr<KRSensorEntity> cause;
    QList<std::shared_ptr<KRSensorEntity>> temperatures;
    bool temperaturesFetched = false;
    for (const auto& condition : conditions) {
        // A condition whose fan set is gone has nothing to apply.
        if (!condition->fanSet() || !isMatchAutoBoostCondition(*condition)) {
            continue;
        }
        if (condition->sensorKey() == KRFanConditionEntity::kAnySensorKey) {
            // The temperature sensors are fetched once per evaluation at most, and only when an
            // any-sensor condition passes the tests above.
            if (!temperaturesFetched) {
                temperatures = store.tempSensors();
                temperaturesFetched = true;
            }
            // Takes the first sensor in the store's order that reaches the threshold, which need
            // not be the hottest; its name and value go into the notification.
            const auto found =
                std::find_if(temperatures.begin(), temperatures.end(), [&](const auto& sensor) {
                    return reaches(*sensor, condition->threshold());
                });
            if (found != temperatures.end()) {
                cause = *found;
            }
        } else if (auto sensor = store.getSensorByKey(condition->sensorKey());
                   sensor && reaches(*sensor, condition->threshold())) {
            cause = std::move(sensor);
        }
        if (cause) {
            winner = condition;
            break;
        }
    }
    // Clearing the flag makes the check below treat a switch between conditions as a new boost.
    // When there is no winner the flag must stay set, as it tells the check that the fans still
    // have to be given back.
    if (winner && winner != activeFanCondition_) {
        store.setDidAutoBoost(false);
    }
    activeFanCondition_ = std::move(winner);
    overheatSensor_ = std::move(cause);
    checkToFireAutoBoostFanController();
}

// Of the four combinations two act: a boost without a condition returns the fans to their minimum
// speeds, and a condition without a boost applies its fan set. A condition already boosted, or
// neither, writes nothing, so repeated evaluations do not resend the speeds or the notification.
void KRFanController::checkToFireAutoBoostFanController() {
    KRSensorDataStore& store = *dependencies_.sensorDataStore;
    const bool didAutoBoost = store.didAutoBoost();
    if (!activeFanCondition_ && didAutoBoost) {
        store.setDidAutoBoost(false);
        writeMinimumSpeeds();
        return;
    }
    if (!activeFanCondition_ || didAutoBoost) {
        return;
    }
    store.setDidAutoBoost(true);
    const auto fanSet = activeFanCondition_->fanSet();
    if (fanSet) {
        writeFanSet(*fanSet);
    }
    KRNotificationUtils::postGlobalNotification(
        kFanControllerAutoBoostActiveNotification,
        {{QStringLiteral("fanSetName"), fanSet ? orMissing(fanSet->name()) : kMissing},
         {QStringLiteral("sensorName"),
          overheatSensor_ ? orMissing(overheatSensor_->name()) : kMissing},
         {QStringLiteral("sensorValue"),
          overheatSensor_
              ? orMissing(KRSensorFormatter::tidyStringValueFromSensor(*overheatSensor_))
              : kMissing}});
}

void KRFanController::sensorMonitorDidReadSensors(const std::vector<std::shared_ptr<KRSensor>>&) {
    if (dependencies_.sensorDataStore->fanControlMode() != KRSensorDataStore::FanControlAuto) {
        return;
    }
    const qint64 interval = dependencies_.settingsDataStore->updateInterval();
    // The clamp prevents a division by zero and gives at least one sample when the interval
    // exceeds the period. With a period of 10 and an interval of 3, for example, every third
    // reading would evaluate.
    const auto samples = static_cast<std::int32_t>(
        kEvaluationPeriod / std::clamp<qint64>(interval, 1, kEvaluationPeriod));
    // Testing with >= matters when the interval grows between readings: the needed number can then
    // fall below the count already reached.
    if (++timerCount_ >= samples) {
        timerCount_ = 0;
        start();
    }
}

void KRFanController::fanControllerShouldUpdateNotification(const QVariantMap&) {
    const std::weak_ptr<KRFanController> weak = weak_from_this();
    // The weak pointer lets the controller go away during the delay, in which case the update is
    // dropped. The mode is read when start() runs, not when the notification arrives.
    KRMainQueue::asyncAfter(kShouldUpdateDelay, [weak] {
        if (const auto self = weak.lock()) {
            self->start();
        }
    });
}

void KRFanController::distributedNotificationReceived(const QString& name,
                                                      const QVariantMap& userInfo) {
    if (name == kFanControllerShouldUpdateNotification) {
        fanControllerShouldUpdateNotification(userInfo);
    }
}
