/*
 * Drives the sensor and processor menu stores over shared preferences and sensor rows. Each store
 * offers active items and dropdown sections, computing defaults until a list is stored, and
 * reports changes to its delegates. Tests often build a second store on the same preferences to
 * read back what the first one wrote. Notifications are exercised both over the real bus, where a
 * marker broadcast shows that earlier ones have arrived, and by calling the receiver directly as
 * if another process had posted them.
 */
#include "core/data/KRCPUMenuDataStore.h"
#include "core/data/KRNotificationUtils.h"
#include "core/data/KRSensorMenuDataStore.h"
#include "platform/foundation/KRDistributedNotificationCenter.h"
#include "tests/data/KRTestSensorRows.h"
#include "tests/data/KRTestSensorStore.h"
#include "tests/foundation/KRTestWait.h"

#include <gtest/gtest.h>

namespace {

// Reduces items to their identifiers in list order, so comparisons check membership and order and
// a failure prints readable names.
QStringList identifiers(const QList<KRMenuItem>& items) {
    QStringList result;
    for (const KRMenuItem& item : items) {
        result.append(item.identifier());
    }
    return result;
}

QStringList identifiers(const QList<KRDropdownItem>& items) {
    QStringList result;
    for (const KRDropdownItem& item : items) {
        result.append(item.identifier());
    }
    return result;
}

// Records callbacks from both stores as text in one list, so a test can check their content, order
// and number together. Processor flag changes carry a cpu- prefix to tell them from sensor ones.
class MenuDelegate : public KRSensorMenuDataStoreDelegate, public KRCPUMenuDataStoreDelegate {
public:
    void sensorMenuDataStoreActiveItemsDidChange(const QList<KRMenuItem>& items) override {
        calls.append("active:" + identifiers(items).join(','));
    }
    void sensorMenuDataStoreDropdownItemsDidChange(const QList<KRDropdownItem>& items) override {
        QStringList sections;
        for (const KRDropdownItem& item : items) {
            // A disabled section is marked with -off, so a single string shows both the order and
            // the switches.
            sections.append(item.identifier() + (item.enabled() ? "" : "-off"));
        }
        calls.append("dropdown:" + sections.join(','));
    }
    void sensorMenuDataStoreMenuEnabledDidChange(bool enabled) override {
        calls.append(enabled ? "enabled" : "disabled");
    }
    void cpuMenuDataStoreMenuEnabledDidChange(bool enabled) override {
        calls.append(enabled ? "cpu-enabled" : "cpu-disabled");
    }
    QStringList calls;
};

// Counts the marker broadcasts received; settle uses the count to learn that its own broadcast has
// come back.
class Marker : public KRDistributedNotificationObserver {
public:
    void distributedNotificationReceived(const QString&, const QVariantMap&) override { ++count; }
    int count = 0;
};

// The full section list in default order. Tests derive their expectations by removing entries, so
// a change of order here affects each of them.
const QStringList kSensorSections = {"main_sensor", "fan_control", "Temperature", "Fan",
                                     "Voltage",     "Current",     "Power",       "applications"};
const QStringList kCPUSections = {"cpu_usage",         "cpu_usage_graph",  "cpu_usage_per_core",
                                  "cpu_top_processes", "cpu_load_average", "cpu_uptime",
                                  "applications"};

class KRMenuDataStoreTest : public testing::Test {
protected:
    void SetUp() override {
        // Without a working bus, settle could only time out, so the test stops here.
        ASSERT_TRUE(process.bus.isValid());
        KRDistributedNotificationCenter::defaultCenter().addObserver(marker, kMarker);
    }

    std::shared_ptr<KRSensorMenuDataStore> sensorStore() {
        return std::make_shared<KRSensorMenuDataStore>(process.prefs, process.store);
    }
    // The core check is passed in as a function, so both kinds of processor can be tested on one
    // machine.
    std::shared_ptr<KRCPUMenuDataStore> cpuStore(bool hasEPCores) {
        return std::make_shared<KRCPUMenuDataStore>(process.prefs,
                                                    [hasEPCores] { return hasEPCores; });
    }
    QVariant stored(const QString& key) const { return process.prefs->objectForKey(key); }

    // Lets this process hear every broadcast it posted so far.
    void settle() {
        // The count is taken before posting, so an earlier marker cannot end the wait. Once the
        // new marker arrives, broadcasts posted before it have been delivered too, which lets a
        // test also prove that a callback did not happen.
        const int before = marker->count;
        KRNotificationUtils::postGlobalNotification(kMarker);
        ASSERT_TRUE(krWaitUntil([&] { return marker->count > before; }));
    }

    static inline const QString kMarker = QStringLiteral("KRMenuDataStoreTestMarker");
    // The fixture acts as the main application; a notification carrying another mode therefore
    // counts as coming from a different process.
    KRTestSensorStore process{KRAppModeMain};
    std::shared_ptr<Marker> marker = std::make_shared<Marker>();
};

} // namespace

TEST_F(KRMenuDataStoreTest, DefaultSensorSectionsFollowTheMachine) {
    struct Case {
        const char* name;
        bool fans;
        bool voltages;
        bool hiddenPower; // a power sensor that the show settings hide
        // Sections expected to be missing. A machine without fans loses two, the fan list and the
        // fan control.
        QStringList leftOut;
    };
    const Case cases[] = {
        {"fans, no voltages", true, false, false, {"Voltage", "Power"}},
        {"no fans", false, true, false, {"fan_control", "Fan", "Power"}},
        {"only hidden power sensors", true, true, true, {"Power"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one sensor store, so rows from the previous case must go first or its
        // fans and voltages would still count.
        for (const auto& row : process.store->allSensors()) {
            process.store->deleteObject(row);
        }
        // The temperature and current rows are present in every case, so those sections stay in
        // every expected list.
        krAddSensorRow(*process.store, 0, "TC0P");
        krAddSensorRow(*process.store, 3, "IC0R", 2, 10);
        if (c.fans) {
            krAddSensorRow(*process.store, 1, "F0Ac", 1200, 6000);
        }
        if (c.voltages) {
            krAddSensorRow(*process.store, 2, "VC0C", 1, 2);
        }
        if (c.hiddenPower) {
            // The row exists but is hidden, so the Power section must stay out: a section needs a
            // sensor that can be shown.
            krAddSensorRow(*process.store, 4, "PSTR", 10, 100, 1);
        }
        QStringList expected = kSensorSections;
        for (const QString& identifier : c.leftOut) {
            expected.removeAll(identifier);
        }
        // A new store for each case, so no list computed for the previous set of rows can be
        // reused.
        const auto store = sensorStore();
        EXPECT_EQ(identifiers(store->dropdownItems()), expected);
        // Reading the defaults must not store them, or the list would be frozen and stop following
        // the machine's sensors.
        EXPECT_FALSE(stored(KRSensorMenuDataStore::kDropdownItemsKey).isValid());
    }
}

TEST_F(KRMenuDataStoreTest, ProcessorSectionsNeedEfficiencyOrPerformanceCoresForPerCore) {
    QStringList intel = kCPUSections;
    intel.removeAll("cpu_usage_per_core");
    EXPECT_EQ(identifiers(cpuStore(false)->dropdownItems()), intel);
    EXPECT_EQ(identifiers(cpuStore(true)->dropdownItems()), kCPUSections);

    // Once a list is stored it is used as stored, on any machine; a stored empty list is none.
    auto store = cpuStore(false);
    // Writes the computed list back unchanged. That fixes the version without the per-core
    // section, which the next store returns even though it reports efficiency or performance
    // cores.
    store->setDropdownItems(store->dropdownItems());
    EXPECT_EQ(identifiers(cpuStore(true)->dropdownItems()), intel);
    store->setDropdownItems(QList<KRDropdownItem>());
    EXPECT_EQ(identifiers(cpuStore(true)->dropdownItems()), kCPUSections);
}

TEST_F(KRMenuDataStoreTest, FirstRunActiveItems) {
    krAddSensorRow(*process.store, 0, "TC0P");
    krAddSensorRow(*process.store, 0, "TA0P");
    krAddSensorRow(*process.store, 1, "F0Ac", 1200, 6000);

    // The main sensor after the first default item.
    EXPECT_EQ(identifiers(sensorStore()->activeItems()), QStringList({"sensor_icon", "TC0P"}));

    // The sensors an earlier version showed, in their order; keys without a row and entries that
    // are no keys are left out.
    process.prefs->setObject(QVariantList{"F0Ac", "GONE", 5, "TA0P"},
                             KRSensorMenuDataStore::kLegacyMenuSensorsKey);
    const auto store = sensorStore();
    const QList<KRMenuItem> items = store->activeItems();
    EXPECT_EQ(identifiers(items), QStringList({"sensor_icon", "F0Ac", "TA0P"}));
    EXPECT_EQ(items[1].type(), unsigned(KRMenuItemTypeText));
    EXPECT_EQ(items[1].title(), QStringLiteral("F0Ac name"));
    EXPECT_FALSE(items[1].value().isEmpty());
    // The list taken over from the legacy key is computed on reading and is not written under the
    // new key.
    EXPECT_FALSE(stored(KRSensorMenuDataStore::kActiveItemsKey).isValid());

    // All items: the default list, then the fans, then the other categories' shown sensors.
    const QStringList all = identifiers(store->allItems());
    // The last three items are the sensors. F0Ac comes first although its row was added last,
    // because fans precede the other categories.
    EXPECT_EQ(all.mid(all.size() - 3), QStringList({"F0Ac", "TC0P", "TA0P"}));
    EXPECT_EQ(all.first(), QStringLiteral("sensor_icon"));
    const QStringList inactive = identifiers(store->inactiveItems());
    // Three of the items are active (sensor_icon, F0Ac and TA0P), so the inactive list is shorter
    // by three and ends with TC0P, the one sensor left over.
    EXPECT_EQ(inactive.size(), all.size() - 3);
    EXPECT_EQ(inactive.last(), QStringLiteral("TC0P"));

    EXPECT_EQ(identifiers(cpuStore(false)->activeItems()),
              QStringList({"cpu_icon", "cpu_total_usage"}));
}

TEST_F(KRMenuDataStoreTest, StoredListsAndClearData) {
    auto store = cpuStore(false);
    // An active list stored empty stays empty.
    store->setActiveItems(QList<KRMenuItem>());
    // Read through a new store, so the result comes from the preferences and not from the first
    // store's memory. An empty dropdown list, by contrast, falls back to the defaults.
    EXPECT_TRUE(cpuStore(false)->activeItems().isEmpty());

    ASSERT_TRUE(store->addActiveItemById("cpu_uptime"));
    ASSERT_TRUE(store->addActiveItemById("cpu_label"));
    EXPECT_FALSE(store->addActiveItemById("no_such_item"));
    EXPECT_EQ(identifiers(cpuStore(false)->activeItems()),
              QStringList({"cpu_uptime", "cpu_label"}));
    // Items compare by identifier, so the probe's empty title, value and image do not matter.
    EXPECT_FALSE(store->inactiveItems().contains(KRMenuItem("cpu_uptime", 1, 1, {}, {}, {})));
    EXPECT_TRUE(store->isActiveItemById("cpu_label"));
    EXPECT_TRUE(store->removeActiveItemById("cpu_uptime"));
    // The second removal finds nothing and must report that instead of claiming success.
    EXPECT_FALSE(store->removeActiveItemById("cpu_uptime"));
    EXPECT_EQ(identifiers(store->activeItems()), QStringList({"cpu_label"}));

    store->setMenuEnabled(false);
    // Clearing drops both stored lists and brings the same store back to its default items, but
    // leaves the menu's on/off flag as it was set.
    store->clearData();
    EXPECT_FALSE(stored(KRCPUMenuDataStore::kActiveItemsKey).isValid());
    EXPECT_FALSE(stored(KRCPUMenuDataStore::kDropdownItemsKey).isValid());
    EXPECT_EQ(identifiers(store->activeItems()), QStringList({"cpu_icon", "cpu_total_usage"}));
    EXPECT_FALSE(store->menuEnabled());
}

TEST_F(KRMenuDataStoreTest, MovesRejectIndicesOutOfRange) {
    auto store = cpuStore(false);
    const QList<KRMenuItem> all = store->allItems();
    const QList<KRMenuItem> abc = all.mid(0, 3);
    // Despite the method's name the item is moved, not exchanged: from 0 to 2 turns a, b, c into
    // b, c, a, where an exchange would give c, b, a. With three items, index 3 is already out of
    // range at either end of the move.
    const struct {
        qsizetype from;
        qsizetype to;
        bool moved;
        QList<KRMenuItem> after;
    } cases[] = {
        {0, 2, true, {abc[1], abc[2], abc[0]}},
        {2, 0, true, {abc[2], abc[0], abc[1]}},
        {3, 0, false, abc},
        {0, 3, false, abc},
        {-1, 0, false, abc},
        {0, -1, false, abc},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " to " << c.to);
        // Puts the starting order back, since the previous case may have changed it.
        store->setActiveItems(abc);
        EXPECT_EQ(store->swapActiveItemFromIndex(c.from, c.to), c.moved);
        // A rejected move must leave the stored order untouched, so the list is checked for those
        // cases as well.
        EXPECT_EQ(identifiers(cpuStore(false)->activeItems()), identifiers(c.after));
    }
    const QList<KRDropdownItem> sections = store->dropdownItems();
    // The size is one past the last valid index and is refused; size - 1 on the next line is
    // accepted.
    EXPECT_FALSE(store->swapDropdownItemFromIndex(0, sections.size()));
    EXPECT_TRUE(store->swapDropdownItemFromIndex(sections.size() - 1, 0));
    EXPECT_EQ(store->dropdownItems().first().identifier(), QStringLiteral("applications"));
}

TEST_F(KRMenuDataStoreTest, ChangesReachTheDelegates) {
    krAddSensorRow(*process.store, 0, "TC0P");
    auto store = sensorStore();
    auto delegate = std::make_shared<MenuDelegate>();
    store->addDelegate(delegate);
    auto cpu = cpuStore(false);
    cpu->addDelegate(delegate);

    // A section switched off replaces its stored one; this process hears the change too.
    KRDropdownItem section = store->dropdownItems()[0];
    // This changes the local item; updateDropdownItem is what stores it and announces it.
    section.setEnabled(false);
    ASSERT_TRUE(store->updateDropdownItem(section));
    // No section has this identifier, so the update is refused and must add no callback to the
    // count below.
    EXPECT_FALSE(store->updateDropdownItem(KRDropdownItem("nothing", 0, 0, {}, true, true)));
    // The flag is not heard back in the process that changed it.
    store->setMenuEnabled(false);
    cpu->setMenuEnabled(false);
    settle();
    // One call in total: the section change was heard, while neither of the two flag changes came
    // back as disabled or cpu-disabled.
    ASSERT_EQ(delegate->calls.size(), 1);
    EXPECT_TRUE(delegate->calls[0].startsWith("dropdown:main_sensor-off,Temperature"));
    EXPECT_FALSE(KRDropdownItem::itemFromDictionary(
                     stored(KRSensorMenuDataStore::kDropdownItemsKey).toList()[0].toMap())
                     .enabled());

    // Another process's flag change reaches the delegates; its list change drops the cache.
    delegate->calls.clear();
    // The helper's mode differs from the fixture's, so the store handles these notifications as
    // foreign and does not ignore the flag change as its own.
    const QVariantMap fromHelper = {{KRNotificationUtils::appModeKey, int(KRAppModeHelper)}};
    store->notificationReceived(KRSensorMenuDataStore::kMenuEnabledDidChangeNotification,
                                fromHelper);
    // Writes to the preferences behind the store's back, as another process would. The store
    // learns of it from the notification that follows, so the value must be in place first.
    process.prefs->setObject(KRMenuItem::itemsToDictionaries(QList<KRMenuItem>{}).value(),
                             KRSensorMenuDataStore::kActiveItemsKey);
    store->notificationReceived(KRSensorMenuDataStore::kActiveItemsDidChangeNotification,
                                fromHelper);
    // Nothing follows the colon because the reloaded list is empty; an outdated cache would put
    // identifiers there.
    EXPECT_EQ(delegate->calls, QStringList({"disabled", "active:"}));
}

TEST_F(KRMenuDataStoreTest, SensorItemsShowDashesForAMissingName) {
    auto row = krAddSensorRow(*process.store, 0, "TC0P", 41);
    const KRMenuItem named = KRMenuItem::itemWithSensor(*row);
    EXPECT_EQ(named.identifier(), QStringLiteral("TC0P"));
    EXPECT_EQ(named.type(), unsigned(KRMenuItemTypeText));
    EXPECT_EQ(named.sourceType(), unsigned(KRMenuItemSourceSensor));
    EXPECT_EQ(named.title(), QStringLiteral("TC0P name"));
    EXPECT_TRUE(named.value().startsWith(QStringLiteral("41")));
    EXPECT_TRUE(named.imageName().isNull());
    // Clears the name on the same row, so the dashes can come from nothing but the missing name.
    row->setName(QString());
    EXPECT_EQ(KRMenuItem::itemWithSensor(*row).title(), QStringLiteral("--"));
}
