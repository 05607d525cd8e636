/*
 * Serves the item lists from caches that are filled on first read, from the preferences or else
 * from the subclass's defaults. The setters replace the cache, then write the dictionary form
 * under the list's key together with the notification to send. The edits by index or identifier
 * work on a copy of the current list and pass it to a setter, so the first edit of a default list
 * also stores that list. Notifications come back through the observers set up in the constructor,
 * which read the lists again before telling the subclass.
 */
#include "core/data/KRMenuDataStore.h"

#include "core/data/KRPrefData.h"
#include "core/data/KRStoredDictionary.h"
#include "core/data/KRUtils.h"

namespace {

// toIndex is the item's place in the finished list: moving index 0 to 2 in A B C D first leaves B
// C D, then gives B C A D. Since the list is one shorter after takeAt(), the largest accepted
// toIndex appends. Equal indexes count as a successful move.
template <typename Item> bool moveItem(QList<Item>& items, qsizetype fromIndex, qsizetype toIndex) {
    if (fromIndex < 0 || toIndex < 0 || fromIndex >= items.size() || toIndex >= items.size()) {
        return false;
    }
    const Item item = items.takeAt(fromIndex);
    items.insert(toIndex, item);
    return true;
}

std::optional<QVariantList> loadList(const QString& name) {
    const QVariant parsed = KRUtils::loadJSONArrayFromFileName(name);
    return parsed.isValid() ? KRStoredDictionary::list(parsed, name) : std::nullopt;
}

} // namespace

KRMenuDataStore::KRMenuDataStore(std::shared_ptr<KRPrefData> prefData, Keys keys)
    : prefData_(std::move(prefData)), keys_(std::move(keys)) {
    // The first callback drops the cache and the second reads through activeItems(), so after a
    // drop the subclass is told the newly read list and not the old one.
    observe(
        keys_.activeItemsNotification, [this] { activeItems_.reset(); },
        [this] { tellActiveItemsDidChange(activeItems()); });
    observe(
        keys_.dropdownItemsNotification, [this] { dropdownItems_.reset(); },
        [this] { tellDropdownItemsDidChange(dropdownItems()); });
    // The base rule keeps this one from the process that sent it.
    observe(keys_.enabledNotification, {}, [this] { tellMenuEnabledDidChange(menuEnabled()); });
}

bool KRMenuDataStore::menuEnabled() const {
    return prefData_->objectForKey(keys_.enabledKey, true).toBool();
}

void KRMenuDataStore::setMenuEnabled(bool enabled) {
    prefData_->setObject(enabled, keys_.enabledKey, keys_.enabledNotification);
}

QList<KRMenuItem> KRMenuDataStore::allItems() {
    // Built at the first call and not in the constructor, because a virtual call made there would
    // not reach the subclass's buildAllItems().
    if (!allItems_) {
        allItems_ = buildAllItems();
    }
    return *allItems_;
}

QList<KRMenuItem> KRMenuDataStore::activeItems() {
    if (activeItems_) {
        return *activeItems_;
    }
    const auto stored = KRStoredDictionary::list(prefData_->objectForKey(keys_.activeItemsKey),
                                                 keys_.activeItemsKey);
    // The test is for a stored list, not for a filled one: a user who removed every item keeps an
    // empty list instead of getting the first-run items back.
    activeItems_ = stored ? KRMenuItem::itemsFromDictionaries(*stored) : firstRunActiveItems();
    return *activeItems_;
}

void KRMenuDataStore::setActiveItems(const std::optional<QList<KRMenuItem>>& items) {
    // Set before the write, so a read during the broadcast already finds the new list. Passing
    // nothing empties the cache, and the next read works out the first-run list again.
    activeItems_ = items;
    const auto stored = KRMenuItem::itemsToDictionaries(items);
    prefData_->setObject(stored ? QVariant(*stored) : QVariant(), keys_.activeItemsKey,
                         keys_.activeItemsNotification);
}

QList<KRDropdownItem> KRMenuDataStore::dropdownItems() {
    if (dropdownItems_) {
        return *dropdownItems_;
    }
    const auto stored = KRStoredDictionary::list(prefData_->objectForKey(keys_.dropdownItemsKey),
                                                 keys_.dropdownItemsKey);
    // A stored empty list counts as none: a panel always has its sections.
    if (stored && !stored->isEmpty()) {
        dropdownItems_ = KRDropdownItem::itemsFromDictionaries(*stored);
    } else {
        dropdownItems_ = defaultDropdownItems();
    }
    return *dropdownItems_;
}

void KRMenuDataStore::setDropdownItems(const std::optional<QList<KRDropdownItem>>& items) {
    dropdownItems_ = items;
    const auto stored = KRDropdownItem::itemsToDictionaries(items);
    prefData_->setObject(stored ? QVariant(*stored) : QVariant(), keys_.dropdownItemsKey,
                         keys_.dropdownItemsNotification);
}

QList<KRMenuItem> KRMenuDataStore::inactiveItems() {
    const QList<KRMenuItem> active = activeItems();
    QList<KRMenuItem> inactive;
    for (const KRMenuItem& item : allItems()) {
        // contains() compares identifiers only, so an active item whose title or value was changed
        // still counts as active and is left out here.
        if (!active.contains(item)) {
            inactive.append(item);
        }
    }
    return inactive;
}

bool KRMenuDataStore::isActiveItemById(const QString& identifier) {
    const QList<KRMenuItem> active = activeItems();
    return std::any_of(active.begin(), active.end(),
                       [&](const KRMenuItem& item) { return item.identifier() == identifier; });
}

void KRMenuDataStore::addActiveItem(const KRMenuItem& item) {
    QList<KRMenuItem> items = activeItems();
    items.append(item);
    setActiveItems(items);
}

bool KRMenuDataStore::addActiveItemById(const QString& identifier) {
    // The item added is the copy held by allItems(), so changes once made to an active item with
    // this identifier do not come back with it.
    for (const KRMenuItem& item : allItems()) {
        if (item.identifier() == identifier) {
            addActiveItem(item);
            return true;
        }
    }
    return false;
}

// The list is stored and broadcast even when no item matched.
void KRMenuDataStore::removeActiveItem(const KRMenuItem& item) {
    QList<KRMenuItem> items = activeItems();
    items.removeAll(item);
    setActiveItems(items);
}

bool KRMenuDataStore::removeActiveItemById(const QString& identifier) {
    // The loop holds its own list, so item stays valid while removeActiveItem() replaces the
    // cached one. That call removes by identifier, so duplicates go as well and the loop can end
    // at the first match.
    for (const KRMenuItem& item : activeItems()) {
        if (item.identifier() == identifier) {
            removeActiveItem(item);
            return true;
        }
    }
    return false;
}

bool KRMenuDataStore::swapActiveItemFromIndex(qsizetype fromIndex, qsizetype toIndex) {
    QList<KRMenuItem> items = activeItems();
    if (!moveItem(items, fromIndex, toIndex)) {
        return false;
    }
    setActiveItems(items);
    return true;
}

bool KRMenuDataStore::swapDropdownItemFromIndex(qsizetype fromIndex, qsizetype toIndex) {
    QList<KRDropdownItem> items = dropdownItems();
    if (!moveItem(items, fromIndex, toIndex)) {
        return false;
    }
    setDropdownItems(items);
    return true;
}

bool KRMenuDataStore::updateDropdownItem(const KRDropdownItem& item) {
    QList<KRDropdownItem> items = dropdownItems();
    // Found by identifier, so item may differ from the section it replaces in everything else; the
    // position in the panel is kept.
    const qsizetype index = items.indexOf(item);
    if (index < 0) {
        return false;
    }
    items[index] = item;
    setDropdownItems(items);
    return true;
}

// Goes through both setters, so each list sends its own notification. The items cached by
// allItems() stay.
void KRMenuDataStore::clearData() {
    setActiveItems(std::nullopt);
    setDropdownItems(std::nullopt);
}

std::optional<QList<KRMenuItem>> KRMenuDataStore::loadMenuItemsFromFile(const QString& name) {
    const auto list = loadList(name);
    // An empty array in the file gives an empty list, which callers can tell from the nothing of a
    // failed load.
    return list ? std::optional(KRMenuItem::itemsFromDictionaries(*list)) : std::nullopt;
}

std::optional<QList<KRDropdownItem>>
KRMenuDataStore::loadDropdownItemsFromFile(const QString& name) {
    const auto list = loadList(name);
    return list ? std::optional(KRDropdownItem::itemsFromDictionaries(*list)) : std::nullopt;
}
