/*
 * Carries the panel's choices into the sensor data store and tells the fan controller about them
 * by notification. Mode and link state are kept as copies, published through bindings and
 * refreshed when the store reports a change; fans, sets and conditions are read from the store on
 * each call. A speed change is saved first and then announced through changeFanControlMode().
 */
#include "app/screens/KRFanControlViewModel.h"

#include "app/screens/KRFanSpeed.h"
#include "core/data/KRDataManager.h"
#include "core/data/KRFanConditionEntity.h"
#include "core/data/KRFanSetEntity.h"
#include "core/data/KRNotificationUtils.h"
#include "core/data/KRSensorEntity.h"
#include "core/monitoring/KRFanController.h"

std::shared_ptr<KRFanControlViewModel> KRFanControlViewModel::create() {
    return create({KRDataManager::shared().sensorDataStore(), nullptr});
}

std::shared_ptr<KRFanControlViewModel> KRFanControlViewModel::create(Dependencies dependencies) {
    auto model = std::make_shared<KRFanControlViewModel>(Key(), std::move(dependencies));
    // Registration needs the finished shared pointer, which does not exist yet inside the
    // constructor, so models have to be made through create().
    model->store_->addDelegate(model);
    return model;
}

// The store must not be null, as the initialisers already read from it. They also rely on store_
// being declared before the members that use it.
KRFanControlViewModel::KRFanControlViewModel(Key, Dependencies dependencies)
    : store_(std::move(dependencies.sensorDataStore)), post_(std::move(dependencies.post)),
      controlMode_(store_->fanControlMode()), manualLinkEnabled_(store_->manualLinkEnabled()),
      controlModeBinding_(controlMode_), manualLinkEnabledBinding_(manualLinkEnabled_) {
    if (!post_) {
        post_ = [](const QString& name, const QVariantMap& userInfo) {
            KRNotificationUtils::postGlobalNotification(name, userInfo);
        };
    }
}

QList<std::shared_ptr<KRSensorEntity>> KRFanControlViewModel::fanSensors() const {
    return store_->fanSensors();
}

QList<std::shared_ptr<KRFanSetEntity>> KRFanControlViewModel::fanSets() const {
    return store_->allFanSets();
}

QList<std::shared_ptr<KRFanConditionEntity>> KRFanControlViewModel::fanConditions() const {
    return store_->allFanConditions();
}

std::shared_ptr<KRFanSetEntity> KRFanControlViewModel::manualFanSet() const {
    return store_->manualFanSet();
}

// The notification goes out even when the mode stays the same. Going from set A to set B in manual
// mode skips the first block, stores B's identifier and posts modeChanged as false with B's name.
void KRFanControlViewModel::changeFanControlMode(unsigned mode,
                                                 const std::shared_ptr<KRFanSetEntity>& fanSet) {
    bool modeChanged = false;
    if (mode != controlMode_) {
        store_->setFanControlMode(mode);
        store_->setDidAutoBoost(false);
        controlMode_ = mode;
        controlModeBinding_.setValue(mode);
        modeChanged = true;
    }
    // A null set, or one without an identifier, leaves the stored manual set as it was.
    if (fanSet && !fanSet->identifier().isEmpty()) {
        store_->setManualFanSetId(fanSet->identifier());
    }
    const QString name = fanSet ? fanSet->name() : QString();
    post_(KRFanController::kFanControllerShouldUpdateNotification,
          {{QStringLiteral("mode"), mode},
           {QStringLiteral("modeChanged"), modeChanged},
           {QStringLiteral("fanSetName"), name.isEmpty() ? QStringLiteral("--") : name}});
}

void KRFanControlViewModel::changeFanSpeedWithPercent(double fraction,
                                                      const std::shared_ptr<KRSensorEntity>& fan) {
    const auto fanSet = store_->manualFanSet();
    if (!fanSet) {
        return;
    }
    const auto fans = store_->manualLinkEnabled() ? store_->fanSensors()
                                                  : QList<std::shared_ptr<KRSensorEntity>>{fan};
    fanSet->setValueDict(KRFanSpeed::speedsWithFraction(fanSet->valueDict().value_or(QVariantMap()),
                                                        fraction, fans));
    // Saved before the notification, so that whoever reacts to it can find the new speeds in the
    // saved data.
    store_->save();
    // Passing the store's own mode keeps the mode and serves to post the update.
    changeFanControlMode(store_->fanControlMode(), fanSet);
}

void KRFanControlViewModel::changeManualLinkEnabled(bool enabled) {
    store_->setManualLinkEnabled(enabled);
    manualLinkEnabled_ = enabled;
    manualLinkEnabledBinding_.setValue(enabled);
}

void KRFanControlViewModel::sensorDataStoreFanControlSettingsDidChange() {
    // Both copies are refreshed before either binding is set, so a listener to one never reads an
    // old value of the other.
    controlMode_ = store_->fanControlMode();
    manualLinkEnabled_ = store_->manualLinkEnabled();
    controlModeBinding_.setValue(controlMode_);
    manualLinkEnabledBinding_.setValue(manualLinkEnabled_);
}
