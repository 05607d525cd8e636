/*
 * Holds the state behind the fan rules editor: the fan sets, the boost conditions, the fan and
 * temperature sensors, and one selected set, fan and condition. Lists come from the store, and a
 * change that alters a list or selection updates the plain fields first and then sets the matching
 * bindings. Edits go straight to the live set and condition objects and stay pending until a save
 * writes them or a reset rolls them back. The manual link and the notification switch are handed
 * to the store as soon as they change.
 */
#include "app/screens/KRFanControlSettingViewModel.h"

#include "app/screens/KRFanSpeed.h"
#include "core/data/KRDataManager.h"
#include "core/data/KRFanConditionEntity.h"
#include "core/data/KRFanSetEntity.h"
#include "core/data/KRSensorDataStore.h"
#include "core/data/KRSensorEntity.h"

#include <QtCore/QSet>

#include <algorithm>

namespace {

const QString kUntitledSetName = QStringLiteral("Untitled Set");
// The sensor of a new condition reaches its threshold at one and a half times today's value.
constexpr double kNewThresholdFactor = 1.5;

// An empty list gives null, so a selection taken from here is null when nothing is left to select.
template <typename T> std::shared_ptr<T> lastOf(const QList<std::shared_ptr<T>>& list) {
    return list.isEmpty() ? nullptr : list.last();
}

template <typename T> std::shared_ptr<T> firstOf(const QList<std::shared_ptr<T>>& list) {
    return list.isEmpty() ? nullptr : list.first();
}

// The item at the index, or nothing for an index outside the list.
template <typename T>
std::optional<std::shared_ptr<T>> itemAt(const QList<std::shared_ptr<T>>& list, qint32 index) {
    // A table without a selected row may report a negative index, so both ends are checked.
    if (index < 0 || index >= list.size()) {
        return std::nullopt;
    }
    return list.at(index);
}

} // namespace

// A null store falls back to the shared one. The two switches are read through store_, so it has
// to be initialised before them.
KRFanControlSettingViewModel::KRFanControlSettingViewModel(std::shared_ptr<KRSensorDataStore> store)
    : store_(store ? std::move(store) : KRDataManager::shared().sensorDataStore()),
      manualLinkEnabled_(store_->manualLinkEnabled()),
      autoBoostNotificationEnabled_(store_->autoBoostNotificationEnabled()) {
    reload();
}

// Fetches everything again and resets the selection to the last set, the first fan and the last
// condition. All fields are assigned before the first binding is set, so an observer that reads
// the model back finds lists and selections that match.
void KRFanControlSettingViewModel::reload() {
    fanSets_ = store_->allFanSets();
    fanConditions_ = store_->allFanConditions();
    fanSensors_ = store_->fanSensors();
    tempSensors_ = store_->tempSensors();
    selectedFanSet_ = lastOf(fanSets_);
    selectedFan_ = firstOf(fanSensors_);
    selectedFanCondition_ = lastOf(fanConditions_);
    fanSetsBinding_.setValue(fanSets_);
    fanConditionsBinding_.setValue(fanConditions_);
    fanSensorsBinding_.setValue(fanSensors_);
    selectedFanSetBinding_.setValue(selectedFanSet_);
    selectedFanSensorBinding_.setValue(selectedFan_);
    selectedFanConditionBinding_.setValue(selectedFanCondition_);
}

void KRFanControlSettingViewModel::setManualLinkEnabled(bool enabled) {
    manualLinkEnabled_ = enabled;
    store_->setManualLinkEnabled(enabled);
}

void KRFanControlSettingViewModel::setAutoBoostNotificationEnabled(bool enabled) {
    autoBoostNotificationEnabled_ = enabled;
    store_->setAutoBoostNotificationEnabled(enabled);
}

// Asks the store on each call; this is separate from preferredMode_, which decides the check made
// on saving.
unsigned KRFanControlSettingViewModel::controlMode() const {
    return store_->fanControlMode();
}

// An index outside the list leaves the selection as it was and sets no binding.
void KRFanControlSettingViewModel::selectFanSetAtIndex(qint32 index) {
    if (const auto fanSet = itemAt(fanSets_, index)) {
        selectedFanSet_ = *fanSet;
        selectedFanSetBinding_.setValue(selectedFanSet_);
        // The fan list is the same, but the speeds shown beside the fans belong to the chosen set,
        // so it is set again.
        fanSensorsBinding_.setValue(fanSensors_);
    }
}

void KRFanControlSettingViewModel::selectFanConditionAtIndex(qint32 index) {
    if (const auto condition = itemAt(fanConditions_, index)) {
        selectedFanCondition_ = *condition;
        selectedFanConditionBinding_.setValue(selectedFanCondition_);
    }
}

void KRFanControlSettingViewModel::selectFanSensorAtIndex(qint32 index) {
    if (const auto fan = itemAt(fanSensors_, index)) {
        selectedFan_ = *fan;
        selectedFanSensorBinding_.setValue(selectedFan_);
    }
}

void KRFanControlSettingViewModel::addNewFanSet() {
    QSet<QString> names;
    for (const auto& fanSet : fanSets_) {
        names.insert(fanSet->name());
    }
    QString name = kUntitledSetName;
    // Tries the bare name first, then adds numbers from 1: with "Untitled Set" and "Untitled Set
    // 1" taken, the result is "Untitled Set 2".
    for (int counter = 1; names.contains(name); ++counter) {
        name = QStringLiteral("%1 %2").arg(kUntitledSetName).arg(counter);
    }
    QVariantMap speeds;
    for (const auto& fan : fanSensors_) {
        // Speeds are stored by sensor key, so a fan without one gets no entry. The others start at
        // their minimum speed.
        if (!fan->key().isEmpty()) {
            speeds.insert(fan->key(), fan->minValue());
        }
    }
    const auto created = store_->createFanSetWithName(name, speeds);
    fanSets_ = store_->allFanSets();
    // The newest set is the last one; the new one itself, should two share a creation time.
    selectedFanSet_ = created && fanSets_.contains(created) ? created : lastOf(fanSets_);
    fanSetsBinding_.setValue(fanSets_);
    selectedFanSetBinding_.setValue(selectedFanSet_);
    fanSensorsBinding_.setValue(fanSensors_);
}

void KRFanControlSettingViewModel::removeFanSet(const std::shared_ptr<KRFanSetEntity>& fanSet) {
    store_->deleteObject(fanSet);
    fanSets_ = store_->allFanSets();
    selectedFanSet_ = lastOf(fanSets_);
    // Conditions without a set after the deletion are given the first remaining one. If no set
    // remains, they stay without one.
    if (const auto first = firstOf(fanSets_)) {
        for (const auto& condition : fanConditions_) {
            if (!condition->fanSet()) {
                condition->setFanSet(first);
            }
        }
    }
    fanSetsBinding_.setValue(fanSets_);
    selectedFanSetBinding_.setValue(selectedFanSet_);
    fanSensorsBinding_.setValue(fanSensors_);
    fanConditionsBinding_.setValue(fanConditions_);
}

void KRFanControlSettingViewModel::addNewFanCondition() {
    const auto temperatures = store_->tempSensors();
    QSet<QString> watched;
    for (const auto& condition : fanConditions_) {
        watched.insert(condition->sensorKey());
    }
    const auto unwatched =
        std::find_if(temperatures.begin(), temperatures.end(),
                     [&](const auto& sensor) { return !watched.contains(sensor->key()); });
    // Prefers the first temperature sensor that no condition watches yet, and falls back to the
    // first sensor when all are watched. It is null when there are no temperature sensors.
    const auto sensor = unwatched != temperatures.end() ? *unwatched : firstOf(temperatures);
    // Capped at the sensor's maximum: with a maximum of 100, a reading of 40 gives 60, while 80
    // gives 100 rather than 120.
    const double threshold = sensor ? std::min(sensor->convertedValue() * kNewThresholdFactor,
                                               sensor->convertedMaxValue())
                                    : 0;
    store_->createFanConditionWithFanSet(firstOf(fanSets_), sensor, threshold, 0, false);
    fanConditions_ = store_->allFanConditions();
    selectedFanCondition_ = lastOf(fanConditions_);
    fanConditionsBinding_.setValue(fanConditions_);
    selectedFanConditionBinding_.setValue(selectedFanCondition_);
}

void KRFanControlSettingViewModel::removeFanCondition(
    const std::shared_ptr<KRFanConditionEntity>& condition) {
    store_->deleteObject(condition);
    fanConditions_ = store_->allFanConditions();
    selectedFanCondition_ = lastOf(fanConditions_);
    fanConditionsBinding_.setValue(fanConditions_);
    selectedFanConditionBinding_.setValue(selectedFanCondition_);
}

void KRFanControlSettingViewModel::updateSelectedFanSetWithSpeedPercent(double fraction) {
    if (!selectedFanSet_) {
        return;
    }
    // With the link on, the fraction applies to every fan; otherwise just to the selected one.
    const Sensors fans = manualLinkEnabled_ ? fanSensors_ : Sensors{selectedFan_};
    selectedFanSet_->setValueDict(KRFanSpeed::speedsWithFraction(
        selectedFanSet_->valueDict().value_or(QVariantMap()), fraction, fans));
    fanSensorsBinding_.setValue(fanSensors_);
}

void KRFanControlSettingViewModel::changeSelectedFanSetName(const QString& name) {
    changeFanSetName(selectedFanSet_, name);
}

// Renames the live object without setting a binding; a null set is ignored.
void KRFanControlSettingViewModel::changeFanSetName(const std::shared_ptr<KRFanSetEntity>& fanSet,
                                                    const QString& name) {
    if (fanSet) {
        fanSet->setName(name);
    }
}

void KRFanControlSettingViewModel::saveChangesWithCompletionHandler(const Completion& completion) {
    // Automatic mode needs at least one condition. This returns before the store is saved, so the
    // edits stay pending and the user can add one and try again.
    if (preferredMode_ == KRSensorDataStore::FanControlAuto && fanConditions_.isEmpty()) {
        completion(false, KRError::errorWithCode(KRErrorCodeAddFanCondition));
        return;
    }
    store_->save();
    // Changes still pending after the save are taken as failure, reported with code 0 and an empty
    // message.
    if (store_->hasUnsavedChanges()) {
        completion(false, KRError::errorWithCode(0, QString()));
        return;
    }
    completion(true, std::nullopt);
}

void KRFanControlSettingViewModel::resetChanges() {
    // The rollback has to come first, so that the reload fetches the restored objects and drops
    // references to discarded ones. The two switches are not read again here.
    store_->rollback();
    reload();
}
