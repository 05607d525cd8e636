#pragma once

#include "core/data/KRDataBinding.h"
#include "core/data/KRSensorDataStore.h"

#include <QtCore/QList>

#include <memory>

class KRSensorCategoryEntity;
class KRSensorEntity;

// The fans a screen shows and whether their values read in rpm or percent, mirrored in bindings
// that fire when the store reports a change. Shared by the main and the menu-bar application;
// main thread only.
class KRFanViewModel : public KRSensorDataStoreDelegate,
                       public std::enable_shared_from_this<KRFanViewModel> {
public:
    using Sensors = QList<std::shared_ptr<KRSensorEntity>>;

    // Over the data manager's store.
    static std::shared_ptr<KRFanViewModel> create();
    static std::shared_ptr<KRFanViewModel> create(std::shared_ptr<KRSensorDataStore> store);

    // The fans that are not computed.
    const Sensors& fanSensors() const { return fanSensors_; }
    KRDataBinding<Sensors>& fanSensorsBinding() { return fanSensorsBinding_; }
    // KRSensorDataStore::FanValueRPM or FanValuePercent, read and written through to the store.
    unsigned fanValueType() const;
    void setFanValueType(unsigned type);
    KRDataBinding<unsigned>& fanValueBinding() { return fanValueBinding_; }
    // The category named "Fan".
    std::shared_ptr<KRSensorCategoryEntity> fanCategory() const;

    // Reloads the fans from the store; the list handed in is not used.
    void sensorDataStoreSensorsDidChanged(const Sensors& sensors) override;
    void sensorDataStoreFanSettingsDidChange() override;

private:
    struct Key {
        explicit Key() = default;
    };

public:
    KRFanViewModel(Key, std::shared_ptr<KRSensorDataStore> store);

private:
    std::shared_ptr<KRSensorDataStore> store_;
    Sensors fanSensors_;
    KRDataBinding<Sensors> fanSensorsBinding_;
    KRDataBinding<unsigned> fanValueBinding_;
};
