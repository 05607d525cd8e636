/*
 * Stands between a user interface and the menu data store, keeping copies of the enabled flag, the
 * active items and the dropdown items, each paired with a binding. Edits are forwarded to the
 * store, and the keep methods refresh a copy and its binding together without writing to the
 * store.
 */
#include "app/shell/KRMenuViewModel.h"

#include "core/data/KRMenuDataStore.h"

// The store must not be null, as it is read at once. The bindings start from the copies, so they
// hold the store's values from the beginning.
KRMenuViewModel::KRMenuViewModel(std::shared_ptr<KRMenuDataStore> store)
    : store_(std::move(store)), menuEnabled_(store_->menuEnabled()),
      activeItems_(store_->activeItems()), dropdownItems_(store_->dropdownItems()),
      menuEnabledBinding_(menuEnabled_), activeItemsBinding_(activeItems_),
      dropdownItemsBinding_(dropdownItems_) {}

// The copy and binding are updated before the store is written, so they already hold the new value
// during the store's call.
void KRMenuViewModel::setMenuEnabled(bool enabled) {
    keepMenuEnabled(enabled);
    store_->setMenuEnabled(enabled);
}

QList<KRMenuItem> KRMenuViewModel::allItems() const {
    return store_->allItems();
}

QList<KRMenuItem> KRMenuViewModel::inactiveItems() const {
    return store_->inactiveItems();
}

// Like the other item edits, this leaves the local copy alone; that changes only through
// keepActiveItems().
bool KRMenuViewModel::addActiveItemById(const QString& identifier) {
    return store_->addActiveItemById(identifier);
}

bool KRMenuViewModel::removeActiveItemById(const QString& identifier) {
    return store_->removeActiveItemById(identifier);
}

void KRMenuViewModel::addActiveItem(const KRMenuItem& item) {
    store_->addActiveItem(item);
}

void KRMenuViewModel::removeActiveItem(const KRMenuItem& item) {
    store_->removeActiveItem(item);
}

bool KRMenuViewModel::swapActiveItemFromIndex(qsizetype fromIndex, qsizetype toIndex) {
    return store_->swapActiveItemFromIndex(fromIndex, toIndex);
}

bool KRMenuViewModel::swapDropdownItemFromIndex(qsizetype fromIndex, qsizetype toIndex) {
    return store_->swapDropdownItemFromIndex(fromIndex, toIndex);
}

bool KRMenuViewModel::updateDropdownItem(const KRDropdownItem& item) {
    return store_->updateDropdownItem(item);
}

void KRMenuViewModel::keepActiveItems(const QList<KRMenuItem>& items) {
    activeItems_ = items;
    activeItemsBinding_.setValue(items);
}

void KRMenuViewModel::keepDropdownItems(const QList<KRDropdownItem>& items) {
    dropdownItems_ = items;
    dropdownItemsBinding_.setValue(items);
}

void KRMenuViewModel::keepMenuEnabled(bool enabled) {
    menuEnabled_ = enabled;
    menuEnabledBinding_.setValue(enabled);
}
