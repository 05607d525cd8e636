/*
 * Mirrors the store's fan list and value type in bindings. A write goes to the store alone; the
 * value type binding changes when the store reports back through its delegate call.
 */
#include "app/screens/KRFanViewModel.h"

#include "core/data/KRDataManager.h"
#include "core/data/KRSensorCategoryEntity.h"
#include "core/data/KRSensorEntity.h"

std::shared_ptr<KRFanViewModel> KRFanViewModel::create() {
    return create(KRDataManager::shared().sensorDataStore());
}

std::shared_ptr<KRFanViewModel> KRFanViewModel::create(std::shared_ptr<KRSensorDataStore> store) {
    auto model = std::make_shared<KRFanViewModel>(Key(), std::move(store));
    // Registration waits until the model is held by a shared pointer, which the constructor cannot
    // provide.
    model->store_->addDelegate(model);
    return model;
}

KRFanViewModel::KRFanViewModel(Key, std::shared_ptr<KRSensorDataStore> store)
    : store_(std::move(store)), fanSensors_(store_->fanSensors()), fanSensorsBinding_(fanSensors_),
      fanValueBinding_(store_->fanValueType()) {}

unsigned KRFanViewModel::fanValueType() const {
    return store_->fanValueType();
}

void KRFanViewModel::setFanValueType(unsigned type) {
    store_->setFanValueType(type);
}

std::shared_ptr<KRSensorCategoryEntity> KRFanViewModel::fanCategory() const {
    return store_->getCategoryWithName(QStringLiteral("Fan"));
}

void KRFanViewModel::sensorDataStoreSensorsDidChanged(const Sensors&) {
    // The cached list is replaced before the binding is set, so a listener that calls fanSensors()
    // already finds the new fans.
    fanSensors_ = store_->fanSensors();
    fanSensorsBinding_.setValue(fanSensors_);
}

void KRFanViewModel::sensorDataStoreFanSettingsDidChange() {
    fanValueBinding_.setValue(store_->fanValueType());
}
