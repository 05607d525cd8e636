#pragma once

#include "core/data/KRDataBinding.h"
#include "core/data/KRDropdownItem.h"
#include "core/data/KRMenuItem.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <memory>

class KRMenuDataStore;

// What both menu view models share: whether a status item is enabled, its items in the menu bar
// and its drop-down sections, kept from the store's announcements and mirrored in bindings. A
// change made here goes to the store, which announces it to every process, this one included;
// only the enabled flag, which the store does not announce to the process that changed it,
// updates at once. Main thread only.
class KRMenuViewModel {
public:
    virtual ~KRMenuViewModel() = default;

    KRMenuViewModel(const KRMenuViewModel&) = delete;
    KRMenuViewModel& operator=(const KRMenuViewModel&) = delete;

    bool menuEnabled() const { return menuEnabled_; }
    // Fires the binding at once, then stores the flag.
    void setMenuEnabled(bool enabled);
    const QList<KRMenuItem>& activeItems() const { return activeItems_; }
    const QList<KRDropdownItem>& dropdownItems() const { return dropdownItems_; }
    KRDataBinding<bool>& menuEnabledBinding() { return menuEnabledBinding_; }
    KRDataBinding<QList<KRMenuItem>>& activeItemsBinding() { return activeItemsBinding_; }
    KRDataBinding<QList<KRDropdownItem>>& dropdownItemsBinding() { return dropdownItemsBinding_; }

    // Read from the store on every call.
    QList<KRMenuItem> allItems() const;
    QList<KRMenuItem> inactiveItems() const;

    bool addActiveItemById(const QString& identifier);
    bool removeActiveItemById(const QString& identifier);
    void addActiveItem(const KRMenuItem& item);
    void removeActiveItem(const KRMenuItem& item);
    bool swapActiveItemFromIndex(qsizetype fromIndex, qsizetype toIndex);
    bool swapDropdownItemFromIndex(qsizetype fromIndex, qsizetype toIndex);
    bool updateDropdownItem(const KRDropdownItem& item);

protected:
    explicit KRMenuViewModel(std::shared_ptr<KRMenuDataStore> store);

    KRMenuDataStore& store() const { return *store_; }

    // The store's announcements.
    void keepActiveItems(const QList<KRMenuItem>& items);
    void keepDropdownItems(const QList<KRDropdownItem>& items);
    void keepMenuEnabled(bool enabled);

private:
    std::shared_ptr<KRMenuDataStore> store_;
    bool menuEnabled_;
    QList<KRMenuItem> activeItems_;
    QList<KRDropdownItem> dropdownItems_;
    KRDataBinding<bool> menuEnabledBinding_;
    KRDataBinding<QList<KRMenuItem>> activeItemsBinding_;
    KRDataBinding<QList<KRDropdownItem>> dropdownItemsBinding_;
};
