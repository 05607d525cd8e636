#pragma once

#include "core/data/KRDataBinding.h"
#include "core/data/KRError.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <functional>
#include <memory>
#include <optional>

class KRFanConditionEntity;
class KRFanSetEntity;
class KRSensorDataStore;
class KRSensorEntity;

// The working model of the fan rules editor: fan sets with their speeds, the conditions of
// automatic boost and the editor's selections. It edits the live objects of the view context, so
// other screens see the edits at once; the helper sees them once they are saved, and Cancel
// discards them. Main application only; main thread only.
class KRFanControlSettingViewModel {
public:
    using FanSets = QList<std::shared_ptr<KRFanSetEntity>>;
    using FanConditions = QList<std::shared_ptr<KRFanConditionEntity>>;
    using Sensors = QList<std::shared_ptr<KRSensorEntity>>;
    using Completion = std::function<void(bool success, const std::optional<KRError>& error)>;

    // Over the data manager's store when none is given.
    explicit KRFanControlSettingViewModel(std::shared_ptr<KRSensorDataStore> store = nullptr);

    KRFanControlSettingViewModel(const KRFanControlSettingViewModel&) = delete;
    KRFanControlSettingViewModel& operator=(const KRFanControlSettingViewModel&) = delete;

    const FanSets& fanSets() const { return fanSets_; }
    const FanConditions& fanConditions() const { return fanConditions_; }
    const Sensors& fanSensors() const { return fanSensors_; }
    const Sensors& tempSensors() const { return tempSensors_; }

    // At first the last set, the first fan and the last condition.
    const std::shared_ptr<KRFanSetEntity>& selectedFanSet() const { return selectedFanSet_; }
    const std::shared_ptr<KRSensorEntity>& selectedFan() const { return selectedFan_; }
    const std::shared_ptr<KRFanConditionEntity>& selectedFanCondition() const {
        return selectedFanCondition_;
    }

    // Written to the shared settings at once, not at save.
    bool manualLinkEnabled() const { return manualLinkEnabled_; }
    void setManualLinkEnabled(bool enabled);
    bool autoBoostNotificationEnabled() const { return autoBoostNotificationEnabled_; }
    void setAutoBoostNotificationEnabled(bool enabled);

    // The mode the editor was opened for (KRSensorDataStore::FanControlMode).
    unsigned preferredMode() const { return preferredMode_; }
    void setPreferredMode(unsigned mode) { preferredMode_ = mode; }
    // The store's current mode.
    unsigned controlMode() const;

    KRDataBinding<FanSets>& fanSetsBinding() { return fanSetsBinding_; }
    KRDataBinding<FanConditions>& fanConditionsBinding() { return fanConditionsBinding_; }
    // Fires whenever the speeds on display must be drawn again.
    KRDataBinding<Sensors>& fanSensorsBinding() { return fanSensorsBinding_; }
    KRDataBinding<std::shared_ptr<KRFanSetEntity>>& selectedFanSetBinding() {
        return selectedFanSetBinding_;
    }
    KRDataBinding<std::shared_ptr<KRSensorEntity>>& selectedFanSensorBinding() {
        return selectedFanSensorBinding_;
    }
    KRDataBinding<std::shared_ptr<KRFanConditionEntity>>& selectedFanConditionBinding() {
        return selectedFanConditionBinding_;
    }

    // An index outside the list is ignored. Choosing a set also redraws the speeds.
    void selectFanSetAtIndex(qint32 index);
    void selectFanConditionAtIndex(qint32 index);
    void selectFanSensorAtIndex(qint32 index);

    // A set named "Untitled Set" (or "Untitled Set <n>" with the first free n) with every fan at
    // its minimum; it becomes the selection.
    void addNewFanSet();
    // The conditions that pointed to the set move to the first remaining set; the last set
    // becomes the selection.
    void removeFanSet(const std::shared_ptr<KRFanSetEntity>& fanSet);
    // A condition for the first temperature sensor no condition watches yet (else the first
    // one), on the first set, at 1.5 times the sensor's value but not above its maximum.
    void addNewFanCondition();
    void removeFanCondition(const std::shared_ptr<KRFanConditionEntity>& condition);

    // The selected set's speed for the fraction, for the selected fan or, while the link is on,
    // for every fan; not saved.
    void updateSelectedFanSetWithSpeedPercent(double fraction);
    void changeSelectedFanSetName(const QString& name);
    // Renames the set of the row the user edited, which need not be the selected one.
    void changeFanSetName(const std::shared_ptr<KRFanSetEntity>& fanSet, const QString& name);

    // Saves every pending edit. Automatic boost without a condition is refused with error code 1
    // and nothing is saved; a save the store could not write fails with the general error.
    void saveChangesWithCompletionHandler(const Completion& completion);
    // Cancel: every edit since the last save is discarded, and the lists are loaded again.
    void resetChanges();

private:
    void reload();

    std::shared_ptr<KRSensorDataStore> store_;
    FanSets fanSets_;
    FanConditions fanConditions_;
    Sensors fanSensors_;
    Sensors tempSensors_;
    std::shared_ptr<KRFanSetEntity> selectedFanSet_;
    std::shared_ptr<KRSensorEntity> selectedFan_;
    std::shared_ptr<KRFanConditionEntity> selectedFanCondition_;
    bool manualLinkEnabled_ = false;
    bool autoBoostNotificationEnabled_ = false;
    unsigned preferredMode_ = 0;
    KRDataBinding<FanSets> fanSetsBinding_;
    KRDataBinding<FanConditions> fanConditionsBinding_;
    KRDataBinding<Sensors> fanSensorsBinding_;
    KRDataBinding<std::shared_ptr<KRFanSetEntity>> selectedFanSetBinding_;
    KRDataBinding<std::shared_ptr<KRSensorEntity>> selectedFanSensorBinding_;
    KRDataBinding<std::shared_ptr<KRFanConditionEntity>> selectedFanConditionBinding_;
};
