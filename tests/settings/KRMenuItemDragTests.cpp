/*
 * Tests dragging with a real pointer by running this same test program a second time as a child on
 * a private X display. The parent test starts the display, passes its name in the environment and
 * judges the child by its exit code. The child builds the sensor settings pane, lets xdotool drag
 * items between and inside its strips, then reorders sections in the drop-down editor. Its steps
 * build on each other: the item added first is the one moved to the front and then removed.
 * Results are read from the menu data store, mostly by waiting, because a drop may be handled
 * after the tool has let go.
 */
#include "app/main/KRDropdownSettingCell.h"
#include "app/main/KRDropdownSettingsViewController.h"
#include "app/main/KRMenuItemSettingCell.h"
#include "app/main/KRSensorSettingsView.h"
#include "app/shell/KRSensorMenuViewModel.h"
#include "core/data/KRDataManager.h"
#include "core/data/KRSensorDataStore.h"
#include "core/data/KRSensorMenuDataStore.h"
#include "platform/ui/KRSheet.h"
#include "tests/data/KRPrivateSessionBus.h"
#include "tests/data/KRTestSensorRows.h"
#include "tests/foundation/KRTestWait.h"
#include "tests/helper/KRTestDisplay.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QProcess>
#include <QtGui/QGuiApplication>
#include <QtGui/QWindow>
#include <QtWidgets/QGraphicsOpacityEffect>
#include <gtest/gtest.h>

namespace {

// Set by the parent test for its child. Without it the child test skips itself, so an ordinary run
// of all tests does not take over the pointer of the current display.
const char* const kDisplayVariable = "KELVARA_DRAG_TEST_DISPLAY";

// Moves the pointer from one point to the other with the button held, as a hand does, while the
// program goes on handling its events.
bool dragWithThePointer(const QPoint& from, const QPoint& to) {
    // The whole gesture is one xdotool command line. The pauses give the program time to notice
    // the press before the motion starts and the last position before the release; together they
    // take 1.5 seconds.
    QStringList steps = {"mousemove",
                         QString::number(from.x()),
                         QString::number(from.y()),
                         "sleep",
                         "0.2",
                         "mousedown",
                         "1",
                         "sleep",
                         "0.2"};
    for (int i = 1; i <= 8; ++i) {
        // Eight equal steps, so the widgets see motion on the way and not one jump. From x 10 to x
        // 90 the stops are 20, 30 and so on, and the eighth is exactly the target.
        const QPoint at = from + (to - from) * i / 8;
        steps << "mousemove" << QString::number(at.x()) << QString::number(at.y()) << "sleep"
              << "0.1";
    }
    steps << "sleep"
          << "0.3"
          << "mouseup"
          << "1";
    QProcess tool;
    tool.start(QStringLiteral("xdotool"), steps);
    if (!tool.waitForStarted(5000)) {
        return false;
    }
    // Waiting in QProcess itself would block this thread, and with it the widgets that have to
    // answer the pointer.
    krWaitUntil([&] { return tool.state() == QProcess::NotRunning; }, std::chrono::seconds(20));
    // Success here means only that the pointer was moved. Whether the drop was taken has to be
    // checked by the caller.
    return tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
}

QPoint centreOf(const QWidget* widget) {
    return widget->mapToGlobal(widget->rect().center());
}

// Where a hand takes an item: at its left end, away from its button.
QPoint grip(const QWidget* cell) {
    return cell->mapToGlobal(QPoint(4, cell->height() / 2));
}

// Runs in a process of its own on the parent's X server (below): real drags need the pointer.
// The strips of the sensors pane, then its drop-down editor.
TEST(KRMenuItemDragChild, DragsWithThePointer) {
    if (qEnvironmentVariableIsEmpty(kDisplayVariable)) {
        GTEST_SKIP() << "run by KRMenuItemDragTest";
    }
    // The pointer tool acts on an X server, so the widgets have to be on that server too.
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    KRPrivateSessionBus bus;
    ASSERT_TRUE(bus.isValid());
    KRDataManager::setupWithAppMode(KRAppModeMain);
    KRSensorDataStore& store = *KRDataManager::shared().sensorDataStore();
    krAddSensorRow(store, 0, "TC0P", 40);
    krAddSensorRow(store, 0, "TG0P", 50);
    krAddSensorRow(store, 1, "F0Ac", 2000, 6000);
    store.save();
    auto pane = KRTwoPhase::make<KRSensorSettingsView>();
    pane->move(0, 0);
    pane->resize(900, 640);
    pane->show();
    // Screen positions and pointer input count only once the window is really shown, and the X
    // server does that some time after show().
    ASSERT_TRUE(
        krWaitUntil([&] { return pane->windowHandle() && pane->windowHandle()->isExposed(); }));
    pane->updateUI();
    // Lets pending layout and animations finish, since the drags below start from cell positions
    // read at that moment.
    KRMainQueue::drainFor(std::chrono::milliseconds(300));
    KRMenuItemSettingsView* active = pane->menuBarItemsView();
    KRMenuItemSettingsView* inactive = pane->menuBarInactiveItemsView();
    KRSensorMenuDataStore& menu = *KRDataManager::shared().sensorMenuDataStore();
    // Reads the store afresh on each call, so a wait on it sees the drop arrive. The strips may
    // catch up later.
    const auto activeIds = [&] {
        QStringList ids;
        for (const KRMenuItem& item : menu.activeItems()) {
            ids.append(item.identifier());
        }
        return ids;
    };

    // From the inactive strip onto the empty end of the menu-bar strip: added.
    const QString spare = inactive->items().first().identifier();
    ASSERT_FALSE(activeIds().contains(spare));
    const QRect strip = active->collectionView()->rect();
    // Twenty pixels in from the lower right corner, meant to lie beyond the last item, so the drop
    // index is the end of the list and the new item is expected last.
    const QPoint empty =
        active->collectionView()->mapToGlobal(QPoint(strip.right() - 20, strip.bottom() - 20));
    ASSERT_TRUE(dragWithThePointer(grip(inactive->cellAtIndex(0)), empty));
    ASSERT_TRUE(krWaitUntil([&] { return activeIds().contains(spare); }));
    EXPECT_EQ(activeIds().last(), spare);
    // The strip follows the store with a delay. The item built here carries just the identifier,
    // so the lookup relies on equality going by that.
    ASSERT_TRUE(
        krWaitUntil([&] { return active->items().contains(KRMenuItem(spare, 0, 0, {}, {}, {})); }));

    // Inside the menu-bar strip: the last item onto the first goes before it.
    KRMainQueue::drainFor(std::chrono::milliseconds(300));
    const QStringList before = activeIds();
    // With fewer than two items the last would be the first, and the drag would have nothing to
    // move.
    ASSERT_GE(before.size(), 2);
    const qsizetype last = before.size() - 1;
    ASSERT_TRUE(dragWithThePointer(grip(active->cellAtIndex(last)), grip(active->cellAtIndex(0))));
    // Items a, b, c become c, a, b: the last one leads and the count stays the same.
    ASSERT_TRUE(krWaitUntil([&] { return activeIds().first() == before.last(); }));
    EXPECT_EQ(activeIds().size(), before.size());

    // Back onto the inactive strip: removed from the menu bar.
    KRMainQueue::drainFor(std::chrono::milliseconds(300));
    // Index 0 now holds the spare item, which was added last and then moved to the front.
    ASSERT_TRUE(
        dragWithThePointer(grip(active->cellAtIndex(0)), centreOf(inactive->collectionView())));
    ASSERT_TRUE(krWaitUntil([&] { return !activeIds().contains(spare); }));
    // The drop-down editor, opened from the pane: the third section dragged just above the second.
    pane->editMenuDropdownView()->disclosureButton()->click();
    auto* sheet = qobject_cast<KRDropdownSettingsViewController*>(KRSheet::presentedSheet(*pane));
    ASSERT_TRUE(sheet);
    // The sheet may be a window itself or sit inside another one, so the handle of the enclosing
    // window is checked when it has none of its own.
    ASSERT_TRUE(krWaitUntil([&] {
        return sheet->windowHandle() ? sheet->windowHandle()->isExposed()
                                     : sheet->window()->windowHandle() &&
                                           sheet->window()->windowHandle()->isExposed();
    }));
    KRMainQueue::drainFor(std::chrono::milliseconds(300));
    // A copy of the order before the drag, which the checks below compare against.
    const QList<KRDropdownItem> sections = menu.dropdownItems();
    ASSERT_GE(sections.size(), 3);
    // Some sections may be fixed in place; the drag needs two neighbours that can both move.
    ASSERT_TRUE(sections.at(1).canChangePosition() && sections.at(2).canChangePosition());
    QLabel* third = sheet->cellForRow(2)->nameTextField();
    QWidget* second = sheet->cellForRow(1);
    // The drop point is two pixels below the top edge of the second row, so the third section goes
    // in before it: s0, s1, s2 becomes s0, s2, s1.
    ASSERT_TRUE(dragWithThePointer(third->mapToGlobal(QPoint(4, third->height() / 2)),
                                   second->mapToGlobal(QPoint(second->width() / 2, 2))));
    ASSERT_TRUE(krWaitUntil([&] { return menu.dropdownItems().at(1) == sections.at(2); }));
    EXPECT_EQ(menu.dropdownItems().at(2), sections.at(1));
    EXPECT_EQ(sheet->cellForRow(1)->dropdownItem(), sections.at(2));
    KRSheet::dismiss(*sheet);

    // Every item shows fully again once the drags are over.
    for (qsizetype i = 0; i < active->collectionView()->numberOfItems(); ++i) {
        auto* effect =
            qobject_cast<QGraphicsOpacityEffect*>(active->cellAtIndex(i)->graphicsEffect());
        // No effect means that the item is not faded. Otherwise the opacity may still be on its
        // way back, so the check waits for it.
        EXPECT_TRUE(!effect || krWaitUntil([&] { return effect->opacity() == 1.0; }));
    }
}

TEST(KRMenuItemDragTest, RealDragsMoveItemsBetweenAndInsideTheStripsAndReorderSections) {
    KRTestDisplay display;
    if (!display.isValid()) {
        GTEST_SKIP() << "no Xvfb or xdotool";
    }
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kDisplayVariable), display.name());
    environment.insert(QStringLiteral("DISPLAY"), display.name());
    // Overrides whatever platform the tests were started with, since the child insists on xcb.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    child.setProcessEnvironment(environment);
    // The child's failure messages appear in the parent's output, which otherwise would show just
    // an exit code.
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=KRMenuItemDragChild.DragsWithThePointer")});
    ASSERT_TRUE(child.waitForStarted(10000));
    ASSERT_TRUE(child.waitForFinished(120000));
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    // gtest exits with a non-zero code when a test fails. A skipped test gives 0 as well, so the
    // variable set above matters: it makes the child really run the drags.
    EXPECT_EQ(child.exitCode(), 0);
}

} // namespace
