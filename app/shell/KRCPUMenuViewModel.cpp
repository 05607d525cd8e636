/*
 * Passes the cpu store's change reports on to the base class, which keeps the values; create()
 * builds the model and joins it to the store.
 */
#include "app/shell/KRCPUMenuViewModel.h"

#include "core/data/KRDataManager.h"

std::shared_ptr<KRCPUMenuViewModel> KRCPUMenuViewModel::create() {
    return create(KRDataManager::shared().cpuMenuDataStore());
}

std::shared_ptr<KRCPUMenuViewModel>
KRCPUMenuViewModel::create(std::shared_ptr<KRCPUMenuDataStore> store) {
    auto model = std::make_shared<KRCPUMenuViewModel>(Key(), store);
    // Joining has to wait until make_shared returns, since a constructor has no shared_ptr to its
    // own object; store was copied above because it is still needed here.
    store->addDelegate(model);
    return model;
}

KRCPUMenuViewModel::KRCPUMenuViewModel(Key, std::shared_ptr<KRCPUMenuDataStore> store)
    : KRMenuViewModel(std::move(store)) {}

void KRCPUMenuViewModel::cpuMenuDataStoreActiveItemsDidChange(const QList<KRMenuItem>& items) {
    keepActiveItems(items);
}

void KRCPUMenuViewModel::cpuMenuDataStoreDropdownItemsDidChange(
    const QList<KRDropdownItem>& items) {
    keepDropdownItems(items);
}

void KRCPUMenuViewModel::cpuMenuDataStoreMenuEnabledDidChange(bool enabled) {
    keepMenuEnabled(enabled);
}
