/*
 * Drives the sensor screen from data to widgets: rows go into the sensor store, the screen is
 * built through the nib registry, and the tests send input events or call view-model methods
 * before reading the widgets back. The stores are set up before the screen is opened, because the
 * tabs checked right after opening come from them. Settings, sensors and the menu's list are
 * reached through shared objects, so a change made in one view can be checked from another.
 * Analytics events are counted in the telemetry sink's file.
 */
#include "app/screens/KRSensorDetailViewController.h"
#include "app/screens/KRSensorViewModel.h"
#include "app/shell/KRAnalyticsHelper.h"
#include "app/shell/KRSensorMenuViewModel.h"
#include "app/shell/KRTableRowView.h"
#include "app/shell/KRTelemetrySink.h"
#include "core/data/KRDataManager.h"
#include "core/data/KRSensorCategoryEntity.h"
#include "core/data/KRSensorEntity.h"
#include "core/data/KRSettingsDataStore.h"
#include "platform/ui/KRNibRegistry.h"
#include "tests/data/KRPrivateSessionBus.h"
#include "tests/data/KRTestSensorRows.h"
#include "tests/foundation/KRTestWait.h"
#include "tools/screens-gallery/KRScreensFixture.h"

#include <QtCore/QFile>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWhatsThis>
#include <gtest/gtest.h>

namespace {

// Gives null if the widget is null or of another class, since qobject_cast returns null in both
// cases; callers assert on the result before using it.
std::unique_ptr<KRSensorDetailViewController> openScreen() {
    auto widget = KRNibRegistry::shared().instantiateController(
        KRSensorDetailViewController::storyboardName,
        KRSensorDetailViewController::storyboardIdentifier);
    std::unique_ptr<KRSensorDetailViewController> screen(
        qobject_cast<KRSensorDetailViewController*>(widget.release()));
    if (screen) {
        screen->resize(960, 660);
        // The attribute has to be set before show(): the screen then goes through its show and
        // layout events without a window appearing.
        screen->setAttribute(Qt::WA_DontShowOnScreen);
        screen->show();
    }
    return screen;
}

// A click of the user on a row of the list's table.
void clickRow(KRSensorListView& list, int row) {
    QAbstractItemView* table = list.tableView();
    // visualRect() answers in viewport coordinates, so the events below go to the viewport and not
    // to the table itself.
    const QPoint centre = table->visualRect(table->model()->index(row, 0)).center();
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        // The buttons argument describes the state after the event, so it holds the left button on
        // the press and nothing on the release.
        QMouseEvent event(type, centre, table->viewport()->mapToGlobal(centre), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                          Qt::NoModifier);
        QApplication::sendEvent(table->viewport(), &event);
    }
}

// Counts the literal name entry in the sink's file. A file that cannot be opened counts as 0, the
// same as one without the event.
int usageEvents(const QString& name) {
    QFile file(KRTelemetrySink::shared().path());
    return file.open(QIODevice::ReadOnly)
               ? static_cast<int>(
                     file.readAll().count(QStringLiteral("\"name\":\"%1\"").arg(name).toUtf8()))
               : 0;
}

// The main application's stores on a bus of this test alone.
class KRSensorsScreenTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(bus.isValid()); }
    // A member, so it is created before SetUp() and outlives the screens, which are local to the
    // test bodies.
    KRPrivateSessionBus bus;
};

TEST_F(KRSensorsScreenTest, AMachineWithOnlyFansShowsNoTabs) {
    KRDataManager::setupWithAppMode(KRAppModeMain);
    KRSensorDataStore& store = *KRDataManager::shared().sensorDataStore();
    krAddSensorRow(store, 1, "F0Ac", 2000, 6000);
    store.save();
    const auto screen = openScreen();
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->tabView()->count(), 0);
    EXPECT_TRUE(screen->detailViews().isEmpty());

    // Temperatures arrive with a rebuilt data set: one tab, named by its category.
    krAddSensorRow(store, 0, "TC0P", 50);
    store.save();
    // The rebuild is announced by calling the view model directly, so the new tab can be checked
    // at once without waiting.
    screen->sensorViewModel()->dataManagerDataSetReady();
    ASSERT_EQ(screen->tabView()->count(), 1);
    EXPECT_EQ(screen->tabView()->widget(0)->objectName(), "Temperature");
    EXPECT_EQ(screen->detailViews().first()->selectedSensor()->key(), "TC0P");
    // The tab that arrives while the screen is shown fills its page.
    const QWidget* page = screen->tabView()->widget(0);
    EXPECT_EQ(screen->detailViews().first()->geometry(),
              KRSensorDetailViewController::detailFrame(page->rect()));
}

TEST_F(KRSensorsScreenTest, ChoosingARowShowsItsSensorAndTheRangeIsShared) {
    ASSERT_TRUE(KRScreensFixture::shared(3));
    const auto screen = openScreen();
    ASSERT_TRUE(screen);
    ASSERT_GE(screen->detailViews().size(), 2);
    KRSensorDetailView* first = screen->detailViews().first();
    ASSERT_GE(first->sensors().size(), 3);
    EXPECT_EQ(first->selectedSensor(), first->sensors().first());
    EXPECT_EQ(first->sensorListView()->tableView()->selectionModel()->selectedRows().first().row(),
              0);

    clickRow(*first->sensorListView(), 2);
    const auto chosen = first->sensors().at(2);
    EXPECT_EQ(first->selectedSensor(), chosen);
    EXPECT_EQ(first->tempView()->cpuTempTitleField()->text(), chosen->fullName());
    EXPECT_EQ(first->graphView()->sensor(), chosen);
    EXPECT_EQ(first->descriptionView()->descriptionValueTextField()->text(),
              chosen->sensorDescription());
    EXPECT_TRUE(first->sensorListView()->rowViewForRow(2)->isSelected());
    EXPECT_FALSE(first->sensorListView()->rowViewForRow(0)->isSelected());
    // Rows run from 0 to numberOfRows() - 1, so this asks one past the end and expects no cell.
    EXPECT_FALSE(first->sensorListView()->cellForRow(first->sensorListView()->numberOfRows()));

    // A selection moved with the keyboard counts once the key is released.
    QApplication::setActiveWindow(screen.get());
    // A widget gets the keyboard focus only in the active window, so the window is made active
    // before setFocus() and the wait.
    KRTrackingTableView* table = first->sensorListView()->tableView();
    table->setFocus();
    ASSERT_TRUE(krWaitUntil([&] { return table->hasFocus(); }));
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QApplication::sendEvent(table, &down);
    EXPECT_EQ(first->selectedSensor(), chosen) << "not before the key is released";
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Down, Qt::NoModifier);
    QApplication::sendEvent(table, &release);
    EXPECT_EQ(first->selectedSensor(), first->sensors().at(3));
    EXPECT_EQ(first->tempView()->cpuTempTitleField()->text(), first->sensors().at(3)->fullName());
    // Back to row 2, so that the refresh at the end can be compared with the sensor chosen
    // earlier.
    clickRow(*first->sensorListView(), 2);

    // The day range chosen in one tab is every graph's.
    first->graphView()->graphSegmentedControl()->setSelectedSegment(1);
    // The handler is called by hand with the index just set; after it the shared settings must
    // hold the new range.
    first->graphView()->graphSegmentedControlValueChanged(1);
    EXPECT_EQ(KRDataManager::shared().settingsDataStore()->graphTimeRange(), 1u);
    EXPECT_EQ(first->graphView()->timeRange(), 1u);
    KRSensorDetailView* second = screen->detailViews().at(1);
    // The second tab picks the stored range up when its graph is updated, which is how one choice
    // reaches the other graphs.
    second->updateGraphUI();
    EXPECT_EQ(second->graphView()->graphSegmentedControl()->selectedSegment(), 1);

    // A refresh redraws the tab shown and keeps the selection.
    screen->sensorViewModel()->sensorDataStoreSensorsDidChanged(
        KRDataManager::shared().sensorDataStore()->allSensors());
    EXPECT_EQ(first->selectedSensor(), chosen);
    EXPECT_TRUE(first->sensorListView()->rowViewForRow(2)->isSelected());
}

TEST_F(KRSensorsScreenTest, TheSwitchAddsAndRemovesTheSensorAndLogsTheAddition) {
    ASSERT_TRUE(KRScreensFixture::shared(3));
    KRAnalyticsHelper::shared().initializeTracking(KRAnalyticsHelper::CrashReporter::Skip);
    const auto screen = openScreen();
    ASSERT_TRUE(screen);
    KRSensorDetailView* detail = screen->detailViews().first();
    const QString key = detail->selectedSensor()->key();
    // A menu view model separate from the screen: it sees the switch's effect only through shared
    // state.
    const auto menu = KRSensorMenuViewModel::create();
    KRToggleSwitch* toggle = detail->menuSwitchView()->menuBarSwitch();
    ASSERT_TRUE(toggle->isEnabled());
    ASSERT_FALSE(toggle->isChecked());
    ASSERT_FALSE(menu->isActiveItemById(key));

    toggle->click();
    EXPECT_TRUE(menu->isActiveItemById(key));
    EXPECT_EQ(usageEvents("[Sensor] Show In Menu"), 2) << "one per analytics service";
    QFile sink(KRTelemetrySink::shared().path());
    ASSERT_TRUE(sink.open(QIODevice::ReadOnly));
    EXPECT_TRUE(sink.readAll().contains(QStringLiteral("\"sensor\":\"%1\"").arg(key).toUtf8()));

    toggle->click();
    EXPECT_FALSE(menu->isActiveItemById(key));
    // Still 2: switching off removes the sensor but logs nothing.
    EXPECT_EQ(usageEvents("[Sensor] Show In Menu"), 2);

    // A sensor the menu bar does not offer cannot be added: the switch goes back off.
    KRSensorDataStore& store = *KRDataManager::shared().sensorDataStore();
    const auto newcomer = krAddSensorRow(store, 0, "TN0W", 45);
    detail->sensorListViewDidSelectSensor(detail->sensorListView(), newcomer, QRectF());
    toggle->click();
    EXPECT_FALSE(toggle->isChecked());
    EXPECT_FALSE(menu->isActiveItemById("TN0W"));
    EXPECT_EQ(usageEvents("[Sensor] Show In Menu"), 2);
}

TEST_F(KRSensorsScreenTest, TheInfoButtonExplainsTheStatusAtThePointer) {
    ASSERT_TRUE(KRScreensFixture::shared(3));
    const auto screen = openScreen();
    ASSERT_TRUE(screen);
    KRSensorTempView* tile = screen->detailViews().first()->tempView();
    ASSERT_FALSE(tile->infoButton()->isHidden());
    const QString explanation = tile->infoButton()->toolTip();
    ASSERT_FALSE(explanation.isEmpty());
    tile->infoButton()->click();
    // The pop-up's class is private to Qt, so it is found by class name among the visible
    // top-level widgets.
    const auto help = [] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget->isVisible() && widget->inherits("QWhatsThat")) {
                return widget;
            }
        }
        return static_cast<QWidget*>(nullptr);
    };
    ASSERT_TRUE(krWaitUntil([&] { return help() != nullptr; }));
    // Closes the pop-up so that it does not stay open after the test.
    QWhatsThis::hideText();
}

} // namespace
