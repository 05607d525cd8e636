#pragma once

#include "core/data/KRDataBinding.h"
#include "core/data/KRDataManagerDelegate.h"
#include "core/data/KRSensorDataStore.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <memory>

class KRDataManager;
class KRSensorCategoryEntity;
class KRSensorEntity;

// The categories, sensors and main sensor a screen shows, with the sensor display settings, each
// mirrored in a binding that fires when the store reports a change. Shared by the main and the
// menu-bar application; main thread only.
class KRSensorViewModel : public KRSensorDataStoreDelegate,
                          public KRDataManagerDelegate,
                          public std::enable_shared_from_this<KRSensorViewModel> {
public:
    using Categories = QList<std::shared_ptr<KRSensorCategoryEntity>>;
    using Sensors = QList<std::shared_ptr<KRSensorEntity>>;

    struct Dependencies {
        std::shared_ptr<KRSensorDataStore> sensorDataStore;
        // Told of a rebuilt data set; none when null.
        KRDataManager* dataManager = nullptr;
    };

    // Over the data manager's store.
    static std::shared_ptr<KRSensorViewModel> create();
    // Loads the lists and joins the delegates of the store and the data manager.
    static std::shared_ptr<KRSensorViewModel> create(Dependencies dependencies);

    const Categories& categories() const { return categories_; }
    KRDataBinding<Categories>& categoriesBinding() { return categoriesBinding_; }
    const std::shared_ptr<KRSensorEntity>& mainSensor() const { return mainSensor_; }
    // Fires the binding, then stores the choice (which the store broadcasts).
    void setMainSensor(const std::shared_ptr<KRSensorEntity>& sensor);
    KRDataBinding<std::shared_ptr<KRSensorEntity>>& mainSensorBinding() {
        return mainSensorBinding_;
    }
    const Sensors& sensors() const { return sensors_; }
    KRDataBinding<Sensors>& sensorsBinding() { return sensorsBinding_; }
    // False at first; true from the first change of the sensor settings on.
    KRDataBinding<bool>& settingsBinding() { return settingsBinding_; }

    // The categories that have at least one sensor, in order.
    Categories validCategories() const;
    // The temperature sensors the user chose to see.
    Sensors tempSensors() const;

    bool showUnknownSensors() const;
    void setShowUnknownSensors(bool show);
    bool showHIDSensors() const;
    void setShowHIDSensors(bool show);
    bool showComputedSensors() const;
    void setShowComputedSensors(bool show);

    std::shared_ptr<KRSensorEntity> getSensorByKey(const QString& key) const;
    std::shared_ptr<KRSensorCategoryEntity> getCategoryWithName(const QString& name) const;
    std::shared_ptr<KRSensorCategoryEntity> getCategoryWithType(qint16 type) const;

    void sensorDataStoreMainSensorDidChange(const std::shared_ptr<KRSensorEntity>& sensor) override;
    void sensorDataStoreSensorsDidChanged(const Sensors& sensors) override;
    void sensorDataStoreSensorSettingsDidChange() override;
    void dataManagerDataSetReady() override;

private:
    struct Key {
        explicit Key() = default;
    };

public:
    KRSensorViewModel(Key, std::shared_ptr<KRSensorDataStore> store);

private:
    std::shared_ptr<KRSensorDataStore> store_;
    Categories categories_;
    Sensors sensors_;
    std::shared_ptr<KRSensorEntity> mainSensor_;
    KRDataBinding<Categories> categoriesBinding_;
    KRDataBinding<std::shared_ptr<KRSensorEntity>> mainSensorBinding_;
    KRDataBinding<Sensors> sensorsBinding_;
    KRDataBinding<bool> settingsBinding_{false};
};
