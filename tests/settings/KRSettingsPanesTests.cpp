/*
 * Exercises the sensor and CPU settings panes in one process, against the main application's
 * stores. Tests act on a pane's controls, or call the handler behind them, and then read the
 * store; where a view follows the store through an announcement, they wait before reading the
 * view. The templated fixture fills the store before it makes the pane and gives the pane a host
 * widget, through which tests find the sheets that its buttons open. The processor-platform test
 * builds its own pane, since the machine name has to be set first.
 */
#include "app/main/KRCPUSettingsView.h"
#include "app/main/KRDropdownSettingCell.h"
#include "app/main/KRDropdownSettingsViewController.h"
#include "app/main/KRHotkeyViewController.h"
#include "app/main/KRMenuItemSettingCell.h"
#include "app/main/KRSensorSettingsView.h"
#include "app/screens/KRSensorViewModel.h"
#include "app/shell/KRAnalyticsHelper.h"
#include "app/shell/KRCPUMenuViewModel.h"
#include "app/shell/KRSensorMenuViewModel.h"
#include "app/shell/KRTelemetrySink.h"
#include "core/data/KRCPUDataStore.h"
#include "core/data/KRCPUMenuDataStore.h"
#include "core/data/KRDataManager.h"
#include "core/data/KRSensorDataStore.h"
#include "core/data/KRSensorEntity.h"
#include "core/data/KRSensorMenuDataStore.h"
#include "platform/ui/KRSheet.h"
#include "tests/data/KRPrivateSessionBus.h"
#include "tests/data/KRTestSensorRows.h"
#include "tests/foundation/KRTestWait.h"

#include <QtCore/QFile>
#include <QtCore/QMimeData>
#include <gtest/gtest.h>

namespace {

// Keeps the order of the list, so comparing two results reveals a reordering as well as an added
// or removed item.
QStringList identifiers(const QList<KRMenuItem>& items) {
    QStringList result;
    for (const KRMenuItem& item : items) {
        result.append(item.identifier());
    }
    return result;
}

int usageEvents(const QString& name) {
    QFile file(KRTelemetrySink::shared().path());
    // Counts the quoted name in the raw text, so it relies on JSON written without a space after
    // the colon. The closing quote keeps longer names from matching. Lines from earlier in the
    // file count too, and a file that cannot be opened gives 0.
    return file.open(QIODevice::ReadOnly)
               ? int(file.readAll().count(QStringLiteral("\"name\":\"%1\"").arg(name).toUtf8()))
               : 0;
}

// The main application's stores with two temperatures (one computed) and a fan, on a bus of the
// test's own; the pane sits in a host that presents its sheets.
template <typename Pane> class KRPaneTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(bus.isValid());
        KRDataManager::setupWithAppMode(KRAppModeMain);
        KRAnalyticsHelper::shared().initializeTracking(KRAnalyticsHelper::CrashReporter::Skip);
        KRSensorDataStore& store = *KRDataManager::shared().sensorDataStore();
        // The rows are saved before the pane is made, so they are in the store when it first
        // builds its lists.
        krAddSensorRow(store, 0, "TC0P", 40);
        krAddSensorRow(store, 0, "TCXC", 45, 100, 2);
        krAddSensorRow(store, 1, "F0Ac", 2000, 6000);
        store.save();
        pane = KRTwoPhase::make<Pane>();
        pane->setHostedViewController(&host);
        pane->resize(900, 640);
        pane->setAttribute(Qt::WA_DontShowOnScreen);
        pane->show();
        pane->updateUI();
    }

    // Declared in this order so that the pane is destroyed first, while the host it was given and
    // the bus still exist.
    KRPrivateSessionBus bus;
    QWidget host;
    std::unique_ptr<Pane> pane;
};

using KRSensorSettingsViewTest = KRPaneTest<KRSensorSettingsView>;
using KRCPUSettingsViewTest = KRPaneTest<KRCPUSettingsView>;

TEST_F(KRSensorSettingsViewTest, TheStripsDecideEveryDropByWhereItLands) {
    KRSensorMenuViewModel& model = *pane->sensorMenuViewModel();
    KRMenuItemSettingsView* active = pane->menuBarItemsView();
    KRMenuItemSettingsView* inactive = pane->menuBarInactiveItemsView();
    EXPECT_TRUE(active->isActive());
    EXPECT_FALSE(inactive->isActive());
    ASSERT_GE(model.activeItems().size(), 2);
    const QString spare = model.inactiveItems().first().identifier();
    const QString first = model.activeItems().first().identifier();
    struct Case {
        KRMenuItemSettingsView* strip;
        bool isLocal;
        QString itemId;
        qsizetype from;
        qsizetype to;
        bool answer;
    };
    // The cases run in order on one store. Local moves go by index: 0 to 1 reorders, 99 is out of
    // range, and the inactive strip takes no reordering. Moves across go by identifier: the first
    // case has already moved `first` away from index 0, yet it is still the item that leaves.
    // Repeating that move is refused, since the item is no longer active.
    for (const Case& c : {
             Case{active, true, {}, 0, 1, true},
             Case{active, true, {}, 0, 99, false},
             Case{inactive, true, {}, 0, 1, false},
             Case{active, false, spare, 0, 2, true},
             Case{active, false, QStringLiteral("no-such-item"), 0, 0, false},
             Case{inactive, false, first, 0, 0, true},
             Case{inactive, false, first, 0, 0, false},
         }) {
        // Read from the store and not from the strips, which catch up later.
        const QStringList before =
            identifiers(KRDataManager::shared().sensorMenuDataStore()->activeItems());
        const bool answer =
            pane->menuBarItemsViewShouldMoveItemId(c.strip, c.itemId, c.from, c.to, c.isLocal);
        EXPECT_EQ(answer, c.answer) << (c.strip == active ? "active " : "inactive ")
                                    << (c.isLocal ? "local " : "cross ") << c.itemId.toStdString();
        const QStringList after =
            identifiers(KRDataManager::shared().sensorMenuDataStore()->activeItems());
        // Answer and effect must agree: an accepted drop changes the active list, and a refused
        // one leaves it as it was.
        EXPECT_EQ(after != before, c.answer) << c.itemId.toStdString();
    }
    // The strips follow the store's announcement.
    ASSERT_TRUE(krWaitUntil([&] { return identifiers(active->items()).contains(spare); }));
    EXPECT_FALSE(identifiers(active->items()).contains(first));
    EXPECT_TRUE(identifiers(inactive->items()).contains(first));
    EXPECT_FALSE(identifiers(inactive->items()).contains(spare));
}

TEST_F(KRSensorSettingsViewTest, AnItemsButtonMovesItAcrossAndTheSwitchStoresTheStatusItem) {
    KRMenuItemSettingsView* active = pane->menuBarItemsView();
    KRMenuItemSettingsView* inactive = pane->menuBarInactiveItemsView();
    const KRMenuItem spare = inactive->items().first();
    inactive->cellAtIndex(0)->rightButton()->click();
    ASSERT_TRUE(krWaitUntil([&] { return active->items().contains(spare); }));
    // The item's index is looked up, since the test does not assume where the first click placed
    // it. The same button now moves it the other way.
    active->cellAtIndex(active->items().indexOf(spare))->rightButton()->click();
    ASSERT_TRUE(krWaitUntil([&] { return !active->items().contains(spare); }));
    EXPECT_TRUE(inactive->items().contains(spare));

    EXPECT_TRUE(pane->menuEnabledSwitch()->isChecked());
    pane->menuEnabledSwitch()->click();
    // Store and view model are read right after the click, without a wait, so the switch has to
    // take effect at once.
    EXPECT_FALSE(KRDataManager::shared().sensorMenuDataStore()->menuEnabled());
    EXPECT_FALSE(pane->sensorMenuViewModel()->menuEnabled());
}

TEST_F(KRSensorSettingsViewTest, TheMainSensorListFollowsTheShownSensors) {
    KRPopUpSettingItemView* mainSensor = pane->mainSensorView();
    KRSensorDataStore& store = *KRDataManager::shared().sensorDataStore();
    ASSERT_TRUE(store.showComputedSensors());
    EXPECT_EQ(mainSensor->values(), (QStringList{"TC0P name (TC0P)", "TCXC name (TCXC)"}));
    EXPECT_EQ(mainSensor->selectedIndex(), 0);
    mainSensor->valuePopUpButton()->setCurrentIndex(1);
    emit mainSensor->valuePopUpButton()->activated(1);
    EXPECT_EQ(store.mainSensor()->key(), QStringLiteral("TCXC"));
    EXPECT_EQ(mainSensor->selectedIndex(), 1);

    // Computed sensors hidden: the list shrinks at the announcement, and the index the user saw
    // before is no longer offered.
    pane->showComputedSensorsView()->valueSwitch()->click();
    EXPECT_FALSE(store.showComputedSensors());
    ASSERT_TRUE(krWaitUntil([&] { return mainSensor->values().size() == 1; }));
    EXPECT_EQ(mainSensor->values().first(), QStringLiteral("TC0P name (TC0P)"));
    // Index 1 meant TCXC a moment ago but now lies past the end of the one-entry list, and -1 is
    // Qt's index for no selection. Both are ignored, so the stored main sensor stays TCXC although
    // the list no longer offers it.
    mainSensor->completion()(1);
    mainSensor->completion()(-1);
    EXPECT_EQ(store.mainSensor()->key(), QStringLiteral("TCXC"));
}

TEST_F(KRSensorSettingsViewTest, TheSensorRowsWriteTheirSettings) {
    KRSensorDataStore& store = *KRDataManager::shared().sensorDataStore();
    pane->showUnknownSensorsView()->valueSwitch()->click();
    // Compared with the switch itself, so the check holds whatever the setting was at the start.
    EXPECT_EQ(store.showUnknownSensors(),
              pane->showUnknownSensorsView()->valueSwitch()->isChecked());
    const bool hid = store.showHIDSensors();
    pane->showHIDSensorsView()->valueSwitch()->click();
    EXPECT_NE(store.showHIDSensors(), hid);
    KRPopUpSettingItemView* fanValue = pane->fanValueView();
    EXPECT_EQ(fanValue->values(), (QStringList{"RPM", "Percent"}));
    fanValue->completion()(1);
    EXPECT_EQ(store.fanValueType(), 1u);
    // There are two choices, so 5 is out of range and the stored 1 stays.
    fanValue->completion()(5);
    EXPECT_EQ(store.fanValueType(), 1u);
    EXPECT_EQ(pane->menuBarField()->text(), QStringLiteral("Menu Bar"));
    EXPECT_EQ(pane->moduleSettingsField()->text(), QStringLiteral("Settings"));
    EXPECT_EQ(pane->mainSensorView()->title(), QStringLiteral("Main Sensor"));
}

TEST_F(KRSensorSettingsViewTest, TheDropdownEditorReordersAndSwitchesTheStoredSections) {
    pane->editMenuDropdownView()->disclosureButton()->click();
    auto* sheet = qobject_cast<KRDropdownSettingsViewController*>(KRSheet::presentedSheet(host));
    ASSERT_TRUE(sheet);
    EXPECT_EQ(usageEvents("[Settings] Tap Edit Sensor Dropdown"), 2) << "one per analytics service";
    KRSensorMenuDataStore& store = *KRDataManager::shared().sensorMenuDataStore();
    const QList<KRDropdownItem> before = store.dropdownItems();
    ASSERT_EQ(sheet->dropdownItems(), before);
    ASSERT_GE(before.size(), 3);
    ASSERT_TRUE(before.at(1).canChangePosition() && before.at(2).canChangePosition());
    QMimeData data;
    // With sections A, B, C the first drop puts C at 1 and gives A, C, B. The second drags B from
    // its new index 2 to 1 and restores A, B, C. A sheet that still had B at its old index 1 would
    // get this wrong.
    data.setText(before.at(2).identifier());
    ASSERT_TRUE(sheet->acceptDrop(data, 1));
    EXPECT_EQ(store.dropdownItems().at(1), before.at(2));
    // The sheet holds the new order at once: a second drag finds its section where it is now.
    EXPECT_EQ(sheet->dropdownItems(), store.dropdownItems());
    EXPECT_EQ(sheet->cellForRow(1)->dropdownItem(), before.at(2));
    data.setText(before.at(1).identifier());
    ASSERT_TRUE(sheet->acceptDrop(data, 1));
    EXPECT_EQ(store.dropdownItems().at(1), before.at(1));
    EXPECT_EQ(sheet->dropdownItems(), store.dropdownItems());

    // Switches the section in row 2, which must be the one stored at index 2 after the two drops.
    sheet->cellForRow(2)->switchControl()->click();
    EXPECT_FALSE(store.dropdownItems().at(2).enabled());
    sheet->closeButton()->click();
    EXPECT_FALSE(KRSheet::presentedSheet(host));
}

TEST_F(KRSensorSettingsViewTest, TheHotkeySheetListsThisPanesHotkeys) {
    pane->editHotkeyView()->disclosureButton()->click();
    auto* sheet = qobject_cast<KRHotkeyViewController*>(KRSheet::presentedSheet(host));
    ASSERT_TRUE(sheet);
    ASSERT_EQ(sheet->hotkeyItems().size(), 4);
    for (const KRHotkeyItem& item : sheet->hotkeyItems()) {
        EXPECT_EQ(item.categoryType(), 0u);
    }
    EXPECT_EQ(sheet->tableView()->numberOfRows(), 4);
}

TEST_F(KRCPUSettingsViewTest, TheProcessorPaneChoosesHowManyProcessesAreListed) {
    KRPopUpSettingItemView* count = pane->numOfTopProcessesView();
    KRCPUDataStore& store = *KRDataManager::shared().cpuDataStore();
    EXPECT_EQ(count->values(), (QStringList{"5", "10", "12", "15", "20"}));
    EXPECT_EQ(count->valuePopUpButton()->currentIndex(), 2);
    count->completion()(4);
    EXPECT_EQ(store.numOfTopProcesses(), 20);
    // With five choices, 5 is one past the end; it and -1 leave the stored 20 alone.
    count->completion()(5);
    count->completion()(-1);
    EXPECT_EQ(store.numOfTopProcesses(), 20);
    // A stored number outside the choices leaves the selection as it was.
    store.setNumOfTopProcesses(7);
    pane->updateUI();
    // The handler was called directly, so the button did not move to index 4 when 20 was stored.
    // As 7 is not among the choices, the button keeps index 2, the entry 12.
    EXPECT_EQ(count->valuePopUpButton()->currentIndex(), 2);

    pane->editHotkeyView()->disclosureButton()->click();
    auto* hotkeys = qobject_cast<KRHotkeyViewController*>(KRSheet::presentedSheet(host));
    ASSERT_TRUE(hotkeys);
    ASSERT_EQ(hotkeys->hotkeyItems().size(), 1);
    EXPECT_EQ(hotkeys->hotkeyItems().first().key(),
              QStringLiteral("kPreferenceKeyOpenCloseCPUMenu"));
    // Dismissed first, so that the next lookup on the host finds the section editor and not this
    // sheet.
    KRSheet::dismiss(*hotkeys);

    pane->editMenuDropdownView()->disclosureButton()->click();
    auto* sections = qobject_cast<KRDropdownSettingsViewController*>(KRSheet::presentedSheet(host));
    ASSERT_TRUE(sections);
    EXPECT_EQ(sections->dropdownItems(),
              KRDataManager::shared().cpuMenuDataStore()->dropdownItems());
    EXPECT_EQ(usageEvents("[Settings] Tap Edit CPU Dropdown"), 2);
}

// The HID row is there on Apple Silicon only.
struct HIDRowCase {
    const char* machine;
    bool shown;
};

class KRSensorSettingsHIDRowTest : public testing::TestWithParam<HIDRowCase> {};

TEST_P(KRSensorSettingsHIDRowTest, FollowsTheProcessorPlatform) {
    // Set before the data manager and the pane are made, so that the name is in place when they
    // are. The variable outlives the test, and the last argument lets each case replace the value
    // of the one before.
    setenv("KELVARA_MACHINE", GetParam().machine, 1);
    KRPrivateSessionBus bus;
    ASSERT_TRUE(bus.isValid());
    KRDataManager::setupWithAppMode(KRAppModeMain);
    auto pane = KRTwoPhase::make<KRSensorSettingsView>();
    pane->updateUI();
    // The pane is not shown here, so isVisible would be false in both cases; isHidden tells
    // whether the row itself was hidden.
    EXPECT_EQ(!pane->showHIDSensorsView()->isHidden(), GetParam().shown) << GetParam().machine;
    // No temperature sensors: an empty list, at index 0.
    EXPECT_TRUE(pane->mainSensorView()->values().isEmpty());
    EXPECT_EQ(pane->mainSensorView()->selectedIndex(), 0);
}

INSTANTIATE_TEST_SUITE_P(Machines, KRSensorSettingsHIDRowTest,
                         testing::Values(HIDRowCase{"MacBookPro13,2", false},
                                         HIDRowCase{"MacBookPro17,1", true}),
                         [](const testing::TestParamInfo<HIDRowCase>& info) {
                             // Names a case by its expected result, because a test name may not
                             // contain the comma of the machine name. Names must also be unique,
                             // so another case with the same result would need a different scheme.
                             return std::string(info.param.shown ? "AppleSilicon" : "Intel");
                         });

} // namespace
