/*
 * Supplies the processor-specific parts of a menu store whose general work sits in the base class.
 * The constructor hands the base its keys and notification names; the overrides then load items
 * and dropdown sections from named lists, choose what a first run shows, and pass changes on to
 * delegates of the processor type. A list that fails to load counts as empty, not as an error.
 */
#include "core/data/KRCPUMenuDataStore.h"

#include "core/sensing/KRSystemDevice.h"

const QString KRCPUMenuDataStore::kMenuEnabledKey = QStringLiteral("KRCPUMenuDataEnabledKey");
const QString KRCPUMenuDataStore::kActiveItemsKey = QStringLiteral("KRCPUMenuActiveItems");
const QString KRCPUMenuDataStore::kDropdownItemsKey = QStringLiteral("KRCPUMenuDropdownItems");
const QString KRCPUMenuDataStore::kMenuEnabledDidChangeNotification =
    QStringLiteral("KRCPUMenuDataEnabledDidChangeNotification");
const QString KRCPUMenuDataStore::kActiveItemsDidChangeNotification =
    QStringLiteral("KRCPUMenuDataActiveItemsDidChangeNotification");
const QString KRCPUMenuDataStore::kDropdownItemsDidChangeNotification =
    QStringLiteral("KRCPUMenuDataDropdownItemsDidChangeNotification");
const QString KRCPUMenuDataStore::kMenuItemsFileName = QStringLiteral("cpu_menu_items");
const QString KRCPUMenuDataStore::kDropdownItemsFileName = QStringLiteral("cpu_dropdown_items");

namespace {

const QString kTotalUsageIdentifier = QStringLiteral("cpu_total_usage");
const QString kUsagePerCoreIdentifier = QStringLiteral("cpu_usage_per_core");

} // namespace

KRCPUMenuDataStore::KRCPUMenuDataStore(std::shared_ptr<KRPrefData> prefData,
                                       CoreKindTest hasEPCores)
    : KRMenuDataStore(std::move(prefData),
                      Keys{kMenuEnabledKey, kMenuEnabledDidChangeNotification, kActiveItemsKey,
                           kActiveItemsDidChangeNotification, kDropdownItemsKey,
                           kDropdownItemsDidChangeNotification}),
      hasEPCores_(std::move(hasEPCores)) {
    // After this the test is set in either case, which defaultDropdownItems() relies on: calling
    // an empty std::function throws.
    if (!hasEPCores_) {
        hasEPCores_ = [] {
            // Read at each call, not once at construction. A machine without a description counts
            // as having no such cores.
            const auto info = KRSystemDevice::device().cpuInfo();
            return info && info->hasEPCores;
        };
    }
}

QList<KRMenuItem> KRCPUMenuDataStore::buildAllItems() {
    return loadMenuItemsFromFile(kMenuItemsFileName).value_or(QList<KRMenuItem>());
}

QList<KRMenuItem> KRCPUMenuDataStore::firstRunActiveItems() {
    const QList<KRMenuItem> all = allItems();
    // first() needs a non-empty list, so a list that did not load ends here.
    if (all.isEmpty()) {
        return {};
    }
    QList<KRMenuItem> items{all.first()};
    // From a list of clock, load and cpu_total_usage the result is clock and cpu_total_usage;
    // without a total usage item it is clock alone. The break keeps a repeated identifier from
    // being added again.
    for (const KRMenuItem& item : all) {
        if (item.identifier() == kTotalUsageIdentifier) {
            items.append(item);
            break;
        }
    }
    return items;
}

QList<KRDropdownItem> KRCPUMenuDataStore::defaultDropdownItems() {
    QList<KRDropdownItem> items =
        loadDropdownItemsFromFile(kDropdownItemsFileName).value_or(QList<KRDropdownItem>());
    // The per-core section stays only where the test answers true; the order of the other sections
    // is kept.
    if (!hasEPCores_()) {
        items.removeIf([](const KRDropdownItem& item) {
            return item.identifier() == kUsagePerCoreIdentifier;
        });
    }
    return items;
}

void KRCPUMenuDataStore::tellActiveItemsDidChange(const QList<KRMenuItem>& items) {
    forEachDelegate<KRCPUMenuDataStoreDelegate>(
        [&items](KRCPUMenuDataStoreDelegate& d) { d.cpuMenuDataStoreActiveItemsDidChange(items); });
}

void KRCPUMenuDataStore::tellDropdownItemsDidChange(const QList<KRDropdownItem>& items) {
    forEachDelegate<KRCPUMenuDataStoreDelegate>([&items](KRCPUMenuDataStoreDelegate& d) {
        d.cpuMenuDataStoreDropdownItemsDidChange(items);
    });
}

void KRCPUMenuDataStore::tellMenuEnabledDidChange(bool enabled) {
    forEachDelegate<KRCPUMenuDataStoreDelegate>([enabled](KRCPUMenuDataStoreDelegate& d) {
        d.cpuMenuDataStoreMenuEnabledDidChange(enabled);
    });
}
