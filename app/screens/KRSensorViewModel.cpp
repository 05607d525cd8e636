/*
 * Gives screens a view of the sensor data store: it caches the categories, sensors and main sensor
 * and publishes each through a binding. Store and data manager callbacks refresh a cached value
 * first and then its binding. The show settings, the temperature sensors and the lookups are not
 * cached and go to the store at each call. Instances come from create, which also registers them
 * for the callbacks.
 */
#include "app/screens/KRSensorViewModel.h"

#include "core/data/KRDataManager.h"
#include "core/data/KRSensorCategoryEntity.h"
#include "core/data/KRSensorEntity.h"

std::shared_ptr<KRSensorViewModel> KRSensorViewModel::create() {
    KRDataManager& manager = KRDataManager::shared();
    return create({manager.sensorDataStore(), &manager});
}

std::shared_ptr<KRSensorViewModel> KRSensorViewModel::create(Dependencies dependencies) {
    auto model =
        std::make_shared<KRSensorViewModel>(Key(), std::move(dependencies.sensorDataStore));
    // Registration waits until the model is owned by a shared_ptr, since that is what addDelegate
    // is given; the constructor could not do it.
    model->store_->addDelegate(model);
    // Without a data manager the model gets no ready callback from here, and the categories stay
    // as first read unless someone else calls it.
    if (dependencies.dataManager) {
        dependencies.dataManager->addDelegate(model);
    }
    return model;
}

// The store must not be null, as it is read at once. Members are initialised in declaration order,
// so store_ has to be declared before the cached values, and those before their bindings.
KRSensorViewModel::KRSensorViewModel(Key, std::shared_ptr<KRSensorDataStore> store)
    : store_(std::move(store)), categories_(store_->allCategories()),
      sensors_(store_->allSensors()), mainSensor_(store_->mainSensor()),
      categoriesBinding_(categories_), mainSensorBinding_(mainSensor_), sensorsBinding_(sensors_) {}

void KRSensorViewModel::setMainSensor(const std::shared_ptr<KRSensorEntity>& sensor) {
    // The cached value and the binding are updated before the store, so code the store runs in
    // response finds the new sensor here.
    mainSensor_ = sensor;
    mainSensorBinding_.setValue(sensor);
    store_->setMainSensor(sensor);
}

// Filters the cached categories, keeping their order, and leaves categories_ itself untouched.
KRSensorViewModel::Categories KRSensorViewModel::validCategories() const {
    Categories valid;
    for (const auto& category : categories_) {
        if (!category->sensors().isEmpty()) {
            valid.append(category);
        }
    }
    return valid;
}

KRSensorViewModel::Sensors KRSensorViewModel::tempSensors() const {
    return store_->tempSensors();
}

bool KRSensorViewModel::showUnknownSensors() const {
    return store_->showUnknownSensors();
}
void KRSensorViewModel::setShowUnknownSensors(bool show) {
    store_->setShowUnknownSensors(show);
}
bool KRSensorViewModel::showHIDSensors() const {
    return store_->showHIDSensors();
}
void KRSensorViewModel::setShowHIDSensors(bool show) {
    store_->setShowHIDSensors(show);
}
bool KRSensorViewModel::showComputedSensors() const {
    return store_->showComputedSensors();
}
void KRSensorViewModel::setShowComputedSensors(bool show) {
    store_->setShowComputedSensors(show);
}

std::shared_ptr<KRSensorEntity> KRSensorViewModel::getSensorByKey(const QString& key) const {
    return store_->getSensorByKey(key);
}

std::shared_ptr<KRSensorCategoryEntity>
KRSensorViewModel::getCategoryWithName(const QString& name) const {
    return store_->getCategoryWithName(name);
}

std::shared_ptr<KRSensorCategoryEntity> KRSensorViewModel::getCategoryWithType(qint16 type) const {
    return store_->getCategoryWithType(type);
}

void KRSensorViewModel::sensorDataStoreMainSensorDidChange(
    const std::shared_ptr<KRSensorEntity>& sensor) {
    mainSensor_ = sensor;
    mainSensorBinding_.setValue(sensor);
}

void KRSensorViewModel::sensorDataStoreSensorsDidChanged(const Sensors& sensors) {
    sensors_ = sensors;
    sensorsBinding_.setValue(sensors);
}

void KRSensorViewModel::sensorDataStoreSensorSettingsDidChange() {
    // The value is the same at each change and does not say which setting changed; listeners have
    // to read the settings back.
    settingsBinding_.setValue(true);
}

void KRSensorViewModel::dataManagerDataSetReady() {
    // Only the categories are read again here; the sensors and the main sensor are refreshed by
    // their own store callbacks.
    categories_ = store_->allCategories();
    categoriesBinding_.setValue(categories_);
}
