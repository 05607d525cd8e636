#pragma once

#include "core/data/KRDataBinding.h"
#include "core/data/KRSensorDataStore.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <functional>
#include <memory>

class KRFanConditionEntity;
class KRFanSetEntity;
class KRSensorEntity;

// The fan control mode, the manual fan set and the link of the manual speeds. The one place of
// the main and the menu-bar application where a mode change is written and announced to the
// helper, which applies the stored settings again on every announcement. Main thread only.
class KRFanControlViewModel : public KRSensorDataStoreDelegate,
                              public std::enable_shared_from_this<KRFanControlViewModel> {
public:
    using Poster = std::function<void(const QString& name, const QVariantMap& userInfo)>;

    struct Dependencies {
        std::shared_ptr<KRSensorDataStore> sensorDataStore;
        // The distributed poster that adds the app mode, when unset.
        Poster post;
    };

    // Over the data manager's store.
    static std::shared_ptr<KRFanControlViewModel> create();
    static std::shared_ptr<KRFanControlViewModel> create(Dependencies dependencies);

    // KRSensorDataStore::FanControlMode, as last read or written.
    unsigned controlMode() const { return controlMode_; }
    KRDataBinding<unsigned>& controlModeBinding() { return controlModeBinding_; }
    // Whether a manual speed change applies to every fan.
    bool manualLinkEnabled() const { return manualLinkEnabled_; }
    KRDataBinding<bool>& manualLinkEnabledBinding() { return manualLinkEnabledBinding_; }

    // Read from the store on every call; sets and conditions in creation order.
    QList<std::shared_ptr<KRSensorEntity>> fanSensors() const;
    QList<std::shared_ptr<KRFanSetEntity>> fanSets() const;
    QList<std::shared_ptr<KRFanConditionEntity>> fanConditions() const;
    std::shared_ptr<KRFanSetEntity> manualFanSet() const;

    // Writes a new mode (clearing the did-auto-boost flag) and the fan set's identifier as the
    // manual set (a null set keeps the stored one), then always announces
    // "KRFanControllerShouldUpdateNotification" with "mode", "modeChanged" and "fanSetName".
    void changeFanControlMode(unsigned mode, const std::shared_ptr<KRFanSetEntity>& fanSet);
    // Sets the manual fan set's speed for the fraction of the range (0 minimum, 1 maximum) for
    // the fan, or for every fan while the link is on, saves and announces. Nothing without a
    // manual fan set.
    void changeFanSpeedWithPercent(double fraction, const std::shared_ptr<KRSensorEntity>& fan);
    void changeManualLinkEnabled(bool enabled);

    // Re-reads the mode and the link and fires both bindings.
    void sensorDataStoreFanControlSettingsDidChange() override;

private:
    struct Key {
        explicit Key() = default;
    };

public:
    KRFanControlViewModel(Key, Dependencies dependencies);

private:
    std::shared_ptr<KRSensorDataStore> store_;
    Poster post_;
    unsigned controlMode_;
    bool manualLinkEnabled_;
    KRDataBinding<unsigned> controlModeBinding_;
    KRDataBinding<bool> manualLinkEnabledBinding_;
};
