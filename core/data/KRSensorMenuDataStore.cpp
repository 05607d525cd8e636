/*
 * Supplies the sensor-specific parts of KRMenuDataStore: which items exist, which are active on a
 * first run, which dropdown sections apply, and how changes reach the delegates. The item and
 * dropdown lists start from a default file; the sensor store then adds items to the first and
 * decides which sections of the second stay. The first-run choice builds on the order of the full
 * item list. The sensor store may be null, in which case just the entries that need no sensor
 * remain.
 */
#include "core/data/KRSensorMenuDataStore.h"

#include "core/data/KRPrefData.h"
#include "core/data/KRSensorCategoryEntity.h"
#include "core/data/KRSensorDataStore.h"
#include "core/data/KRSensorEntity.h"
#include "core/data/KRStoredDictionary.h"

const QString KRSensorMenuDataStore::kMenuEnabledKey = QStringLiteral("KRSensorMenuDataEnabledKey");
const QString KRSensorMenuDataStore::kActiveItemsKey = QStringLiteral("KRSensorMenuActiveItems");
const QString KRSensorMenuDataStore::kDropdownItemsKey = QStringLiteral("sensorMenuDropdownItems");
const QString KRSensorMenuDataStore::kLegacyMenuSensorsKey = QStringLiteral("KRMenuSensors");
const QString KRSensorMenuDataStore::kMenuEnabledDidChangeNotification =
    QStringLiteral("KRSensorMenuDataEnabledDidChangeNotification");
const QString KRSensorMenuDataStore::kActiveItemsDidChangeNotification =
    QStringLiteral("KRSensorMenuDataActiveItemsDidChangeNotification");
const QString KRSensorMenuDataStore::kDropdownItemsDidChangeNotification =
    QStringLiteral("KRSensorMenuDataDropdownItemsDidChangeNotification");
const QString KRSensorMenuDataStore::kMenuItemsFileName = QStringLiteral("sensor_menu_items");
const QString KRSensorMenuDataStore::kDropdownItemsFileName =
    QStringLiteral("sensor_dropdown_items");

namespace {

// Marks the category that buildAllItems() leaves out of its category loop.
constexpr qint16 kFanCategoryType = 1;

const QString kFanControlSection = QStringLiteral("fan_control");
const QString kFanSection = QStringLiteral("Fan");
// These names serve twice, as section identifiers in the dropdown list and as the names passed to
// getCategoryWithName(), so a changed spelling must match in both places.
const QStringList kCategorySections = {QStringLiteral("Temperature"), QStringLiteral("Voltage"),
                                       QStringLiteral("Current"), QStringLiteral("Power")};

} // namespace

// sensorDataStore_ is set after the base constructor has finished, so the overrides below can't be
// relied on during base construction.
KRSensorMenuDataStore::KRSensorMenuDataStore(std::shared_ptr<KRPrefData> prefData,
                                             std::shared_ptr<KRSensorDataStore> sensorDataStore)
    : KRMenuDataStore(std::move(prefData),
                      Keys{kMenuEnabledKey, kMenuEnabledDidChangeNotification, kActiveItemsKey,
                           kActiveItemsDidChangeNotification, kDropdownItemsKey,
                           kDropdownItemsDidChangeNotification}),
      sensorDataStore_(std::move(sensorDataStore)) {}

// The order matters: file items first, then fans, then the other sensors, since
// firstRunActiveItems() takes the first entry as the default item. A file that yields no list
// counts as an empty one.
QList<KRMenuItem> KRSensorMenuDataStore::buildAllItems() {
    QList<KRMenuItem> items =
        loadMenuItemsFromFile(kMenuItemsFileName).value_or(QList<KRMenuItem>());
    if (!sensorDataStore_) {
        return items;
    }
    for (const auto& fan : sensorDataStore_->fanSensors()) {
        items.append(KRMenuItem::itemWithSensor(*fan));
    }
    for (const auto& category : sensorDataStore_->allCategories()) {
        // The fans were added above from fanSensors(); without this skip a fan could be listed
        // twice.
        if (category->type() == kFanCategoryType) {
            continue;
        }
        for (const auto& sensor : category->filterSensors()) {
            items.append(KRMenuItem::itemWithSensor(*sensor));
        }
    }
    return items;
}

// Starts with the first entry of allItems(), if there is one, and then adds sensors. Without a
// sensor store that one entry is the whole result.
QList<KRMenuItem> KRSensorMenuDataStore::firstRunActiveItems() {
    QList<KRMenuItem> items;
    const QList<KRMenuItem> all = allItems();
    if (!all.isEmpty()) {
        items.append(all.first());
    }
    if (!sensorDataStore_) {
        return items;
    }
    const auto legacy = KRStoredDictionary::list(prefData()->objectForKey(kLegacyMenuSensorsKey),
                                                 kLegacyMenuSensorsKey);
    // A readable legacy list wins even when it is empty or none of its keys match: a stored empty
    // list leaves just the first default item, while a missing value or one that is not a list
    // leads to the main sensor.
    if (legacy) {
        for (const QVariant& key : *legacy) {
            // Checked before toString(), which would turn a stored number such as 5 into the key
            // "5" and look that up.
            if (key.typeId() != QMetaType::QString) {
                qWarning("KRSensorMenuDataStore: a stored menu sensor is not a key; it is skipped");
                continue;
            }
            // A sensor of an earlier version that this machine no longer has is left out.
            if (const auto sensor = sensorDataStore_->getSensorByKey(key.toString())) {
                items.append(KRMenuItem::itemWithSensor(*sensor));
            }
        }
    } else if (const auto mainSensor = sensorDataStore_->mainSensor()) {
        // The main sensor can be null too; then nothing is added to the first default item.
        items.append(KRMenuItem::itemWithSensor(*mainSensor));
    }
    return items;
}

QList<KRDropdownItem> KRSensorMenuDataStore::defaultDropdownItems() {
    QList<KRDropdownItem> items =
        loadDropdownItemsFromFile(kDropdownItemsFileName).value_or(QList<KRDropdownItem>());
    const bool hasFans = sensorDataStore_ && !sensorDataStore_->fanSensors().isEmpty();
    // The fan check is made once, before the filter runs, and the sections that stay keep the
    // order of the file.
    items.removeIf(
        [this, hasFans](const KRDropdownItem& item) { return !keepsSection(item, hasFans); });
    return items;
}

// Decides by identifier: fan sections need at least one fan, category sections at least one shown
// sensor, and an identifier that is neither is kept. Without a sensor store both sensor kinds are
// dropped, because hasFans is false and the category is null.
bool KRSensorMenuDataStore::keepsSection(const KRDropdownItem& item, bool hasFans) {
    const QString& identifier = item.identifier();
    if (identifier == kFanControlSection || identifier == kFanSection) {
        return hasFans;
    }
    if (kCategorySections.contains(identifier)) {
        const auto category =
            sensorDataStore_ ? sensorDataStore_->getCategoryWithName(identifier) : nullptr;
        // A category that exists but has all its sensors filtered out counts as absent, so its
        // section does not appear empty.
        return category && !category->filterSensors().isEmpty();
    }
    return true;
}

// The lambda holds the list by reference, so the delegates must be called before this method
// returns; a deferred call would need a copy. The same goes for the dropdown items below.
void KRSensorMenuDataStore::tellActiveItemsDidChange(const QList<KRMenuItem>& items) {
    forEachDelegate<KRSensorMenuDataStoreDelegate>([&items](KRSensorMenuDataStoreDelegate& d) {
        d.sensorMenuDataStoreActiveItemsDidChange(items);
    });
}

void KRSensorMenuDataStore::tellDropdownItemsDidChange(const QList<KRDropdownItem>& items) {
    forEachDelegate<KRSensorMenuDataStoreDelegate>([&items](KRSensorMenuDataStoreDelegate& d) {
        d.sensorMenuDataStoreDropdownItemsDidChange(items);
    });
}

void KRSensorMenuDataStore::tellMenuEnabledDidChange(bool enabled) {
    forEachDelegate<KRSensorMenuDataStoreDelegate>([enabled](KRSensorMenuDataStoreDelegate& d) {
        d.sensorMenuDataStoreMenuEnabledDidChange(enabled);
    });
}
