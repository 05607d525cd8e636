#pragma once

#include "core/data/KRDataStore.h"
#include "core/data/KRDropdownItem.h"
#include "core/data/KRMenuItem.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <memory>
#include <optional>

class KRPrefData;

// What one menu-bar status item shows and which sections its drop-down panel has, kept in the
// shared suite: whether it is enabled, its active items in order, and the panel sections. Each
// subclass names its keys and notifications and computes its first-run defaults; this class
// keeps the caches and holds the operations both share. Every setter writes the suite and
// broadcasts; on the broadcast of another process the list caches are dropped. All calls come
// on the main thread.
class KRMenuDataStore : public KRDataStore {
public:
    const std::shared_ptr<KRPrefData>& prefData() const { return prefData_; }

    // Read from the suite at every call; enabled while nothing is stored.
    bool menuEnabled() const;
    void setMenuEnabled(bool enabled);

    // Every item that can be shown, built once for the life of the process.
    QList<KRMenuItem> allItems();
    // The stored list (an empty one included), else the first-run list, cached and not written.
    QList<KRMenuItem> activeItems();
    // Nothing removes the key, so the first-run list applies again.
    void setActiveItems(const std::optional<QList<KRMenuItem>>& items);
    // The stored sections when there are any, else the default sections for this machine.
    QList<KRDropdownItem> dropdownItems();
    void setDropdownItems(const std::optional<QList<KRDropdownItem>>& items);

    // allItems() without the active ones, in allItems() order.
    QList<KRMenuItem> inactiveItems();
    bool isActiveItemById(const QString& identifier);
    // Appends the item, also one already active.
    void addActiveItem(const KRMenuItem& item);
    // False, changing nothing, when allItems() has no item with the identifier.
    bool addActiveItemById(const QString& identifier);
    // Removes every active item with the item's identifier.
    void removeActiveItem(const KRMenuItem& item);
    bool removeActiveItemById(const QString& identifier);
    // Moves one item (remove, then insert); false, changing nothing, for an index out of range.
    bool swapActiveItemFromIndex(qsizetype fromIndex, qsizetype toIndex);
    bool swapDropdownItemFromIndex(qsizetype fromIndex, qsizetype toIndex);
    // Replaces the first section with the item's identifier; false when none has it.
    bool updateDropdownItem(const KRDropdownItem& item);
    // Removes both lists, so the defaults apply again; the enabled flag stays.
    void clearData() override;

    // A JSON array of dictionary forms among the application's resources; nothing when it is
    // missing or does not parse as an array.
    static std::optional<QList<KRMenuItem>> loadMenuItemsFromFile(const QString& name);
    static std::optional<QList<KRDropdownItem>> loadDropdownItemsFromFile(const QString& name);

protected:
    struct Keys {
        QString enabledKey;
        QString enabledNotification;
        QString activeItemsKey;
        QString activeItemsNotification;
        QString dropdownItemsKey;
        QString dropdownItemsNotification;
    };

    KRMenuDataStore(std::shared_ptr<KRPrefData> prefData, Keys keys);

    virtual QList<KRMenuItem> buildAllItems() = 0;
    virtual QList<KRMenuItem> firstRunActiveItems() = 0;
    virtual QList<KRDropdownItem> defaultDropdownItems() = 0;

    virtual void tellActiveItemsDidChange(const QList<KRMenuItem>& items) = 0;
    virtual void tellDropdownItemsDidChange(const QList<KRDropdownItem>& items) = 0;
    virtual void tellMenuEnabledDidChange(bool enabled) = 0;

private:
    std::shared_ptr<KRPrefData> prefData_;
    Keys keys_;
    std::optional<QList<KRMenuItem>> allItems_;
    std::optional<QList<KRMenuItem>> activeItems_;
    std::optional<QList<KRDropdownItem>> dropdownItems_;
};
