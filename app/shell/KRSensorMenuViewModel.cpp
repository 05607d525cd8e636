/*
 * Connects the shared menu view model to the sensor store: each change the store announces arrives
 * in one of the three delegate methods, which hands it to the base class to keep and publish.
 */
#include "app/shell/KRSensorMenuViewModel.h"

#include "core/data/KRDataManager.h"

std::shared_ptr<KRSensorMenuViewModel> KRSensorMenuViewModel::create() {
    return create(KRDataManager::shared().sensorMenuDataStore());
}

std::shared_ptr<KRSensorMenuViewModel>
KRSensorMenuViewModel::create(std::shared_ptr<KRSensorMenuDataStore> store) {
    // Joining the delegates needs a shared pointer to the model, which does not exist inside the
    // constructor, so it happens here. The store is copied, not moved, because the next line still
    // uses it.
    auto model = std::make_shared<KRSensorMenuViewModel>(Key(), store);
    store->addDelegate(model);
    return model;
}

KRSensorMenuViewModel::KRSensorMenuViewModel(Key, std::shared_ptr<KRSensorMenuDataStore> store)
    : KRMenuViewModel(std::move(store)) {}

bool KRSensorMenuViewModel::isActiveItemById(const QString& identifier) const {
    // Asks the store itself rather than searching the list kept in activeItems().
    return store().isActiveItemById(identifier);
}

void KRSensorMenuViewModel::sensorMenuDataStoreActiveItemsDidChange(
    const QList<KRMenuItem>& items) {
    keepActiveItems(items);
}

void KRSensorMenuViewModel::sensorMenuDataStoreDropdownItemsDidChange(
    const QList<KRDropdownItem>& items) {
    keepDropdownItems(items);
}

void KRSensorMenuViewModel::sensorMenuDataStoreMenuEnabledDidChange(bool enabled) {
    keepMenuEnabled(enabled);
}
