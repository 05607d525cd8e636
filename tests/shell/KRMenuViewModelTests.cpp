/*
 * Checks that the menu view models pass changes on to their data stores and report them through
 * bindings. Switching a menu on or off fires the model's own binding at once, whereas item and
 * dropdown changes come back through the store's announcement, so those tests have to wait for it.
 * The fixture gives each test its own sensor store with two saved rows and builds both menu stores
 * on top of it.
 */
#include "app/shell/KRCPUMenuViewModel.h"
#include "app/shell/KRSensorMenuViewModel.h"
#include "core/data/KRCPUMenuDataStore.h"
#include "core/data/KRPrefData.h"
#include "core/data/KRSensorMenuDataStore.h"
#include "tests/data/KRTestSensorRows.h"
#include "tests/data/KRTestSensorStore.h"
#include "tests/foundation/KRTestWait.h"

#include <gtest/gtest.h>

namespace {

// The order of the members matters: both menu stores are built from the preferences and the store
// inside process, which must therefore be constructed first and destroyed last.
class KRMenuViewModelTest : public testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp() makes GoogleTest skip the test body, so no test goes on to
        // wait for announcements without a bus.
        ASSERT_TRUE(process.bus.isValid());
        krAddSensorRow(*process.store, 0, "TC0P", 40);
        krAddSensorRow(*process.store, 0, "TG0P", 50);
        process.store->save();
    }

    KRTestSensorStore process{KRAppModeMain};
    std::shared_ptr<KRSensorMenuDataStore> sensorMenu =
        std::make_shared<KRSensorMenuDataStore>(process.prefs, process.store);
    std::shared_ptr<KRCPUMenuDataStore> cpuMenu =
        std::make_shared<KRCPUMenuDataStore>(process.prefs, [] { return false; });
};

TEST_F(KRMenuViewModelTest, EnablingFiresTheOwnBindingOnceAndIsStored) {
    const auto sensors = KRSensorMenuViewModel::create(sensorMenu);
    const auto cpu = KRCPUMenuViewModel::create(cpuMenu);
    EXPECT_TRUE(sensors->menuEnabled());
    int fired = 0;
    sensors->menuEnabledBinding().bind([&](const bool& enabled) {
        ++fired;
        EXPECT_FALSE(enabled);
    });
    sensors->setMenuEnabled(false);
    // No event loop has run yet, so the setter itself must have fired the binding.
    EXPECT_EQ(fired, 1);
    EXPECT_FALSE(sensors->menuEnabled());
    EXPECT_FALSE(sensorMenu->menuEnabled());
    // The store's own announcement does not come back to this process.
    KRMainQueue::drainFor(std::chrono::milliseconds(200));
    EXPECT_EQ(fired, 1);

    cpu->setMenuEnabled(false);
    EXPECT_FALSE(cpuMenu->menuEnabled());
    EXPECT_TRUE(sensors->activeItemsBinding().value() == sensors->activeItems());
}

TEST_F(KRMenuViewModelTest, ItemChangesReturnThroughTheStoreAnnouncement) {
    const auto model = KRSensorMenuViewModel::create(sensorMenu);
    QList<KRMenuItem> announced;
    model->activeItemsBinding().bind([&](const QList<KRMenuItem>& items) { announced = items; });
    EXPECT_FALSE(model->isActiveItemById("TG0P"));
    EXPECT_TRUE(model->addActiveItemById("TG0P"));
    EXPECT_FALSE(model->addActiveItemById("no-such-item"));
    EXPECT_TRUE(model->isActiveItemById("TG0P"));
    // The model already reports the item as active, but the list in the binding arrives with the
    // announcement, so the comparison below has to wait.
    ASSERT_TRUE(
        krWaitUntil([&] { return announced.contains(KRMenuItem("TG0P", 1, 0, {}, {}, {})); }));
    EXPECT_EQ(model->activeItems(), announced);
    EXPECT_FALSE(model->inactiveItems().contains(KRMenuItem("TG0P", 1, 0, {}, {}, {})));

    EXPECT_TRUE(model->removeActiveItemById("TG0P"));
    ASSERT_TRUE(
        krWaitUntil([&] { return !announced.contains(KRMenuItem("TG0P", 1, 0, {}, {}, {})); }));
    EXPECT_FALSE(model->isActiveItemById("TG0P"));
}

TEST_F(KRMenuViewModelTest, DropdownChangesReachTheBinding) {
    const auto model = KRCPUMenuViewModel::create(cpuMenu);
    const QList<KRDropdownItem> before = model->dropdownItems();
    // The swap of entries 0 and 1 needs at least two of them.
    ASSERT_GE(before.size(), 2);
    int fired = 0;
    model->dropdownItemsBinding().bind([&](const auto&) { ++fired; });
    EXPECT_TRUE(model->swapDropdownItemFromIndex(0, 1));
    ASSERT_TRUE(krWaitUntil([&] { return fired == 1; }));
    EXPECT_EQ(model->dropdownItems().at(1), before.at(0));
    // An index past the end is refused with false.
    EXPECT_FALSE(model->swapDropdownItemFromIndex(0, 99));
}

} // namespace
