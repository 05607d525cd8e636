/*
 * Exercises the menu-bar sensor panel inside the test process, calling its views and handlers
 * directly and reading back geometry, sections, stored values and the detail popover. The fixture
 * fills a store and the dropdown settings, then builds a panel whose outside effects go to
 * callbacks that append to lists the tests compare. Fans have to be added before the panel is
 * made, and a shown widget needs settle() before its geometry is read. Item pointers taken from
 * the panel last until its sections are made again, so the tests fetch them anew after such a
 * change.
 */
#include "app/screens/KRFanControlView.h"
#include "app/screens/KRSensorCellView.h"
#include "app/shell/KRDropdownAppCell.h"
#include "app/shell/KRDropdownAppView.h"
#include "app/shell/KRSensorMenuViewModel.h"
#include "core/data/KRFanConditionEntity.h"
#include "core/data/KRFanSetEntity.h"
#include "core/data/KRSensorFormatter.h"
#include "core/monitoring/KRFanController.h"
#include "menubar/KRFanControlCell.h"
#include "menubar/KRSensorDropdownDetailViewController.h"
#include "menubar/KRSensorDropdownViewController.h"
#include "menubar/KRSensorListCell.h"
#include "menubar/KRSensorTempCell.h"
#include "platform/ui/KRLocalNotificationCenter.h"
#include "platform/ui/KRNibRegistry.h"
#include "platform/ui/KRPopover.h"
#include "tests/data/KRTestSensorRows.h"
#include "tests/foundation/KRTestWait.h"
#include "tests/menubar/KRTestMenuServices.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <gtest/gtest.h>

namespace {

// The queue is drained first because queued work may ask for layout or repaint, which
// processEvents then carries out. It does not wait for anything still travelling over the bus;
// krWaitUntil serves for that.
void settle() {
    KRMainQueue::drain();
    QApplication::processEvents();
}

KRDropdownItem section(const QString& identifier, bool enabled = true) {
    return KRDropdownItem(identifier, 0, KRMenuItemSourceSensor, identifier, enabled, true);
}

// Items come in panel order, so first() is the topmost of its kind. The cast also accepts
// subclasses, and the result is empty when no section of that type is shown.
template <typename Item> QList<Item*> itemsOf(const KRSensorDropdownViewController& panel) {
    QList<Item*> found;
    for (QWidget* item : panel.collectionView()->items()) {
        if (auto* typed = qobject_cast<Item*>(item)) {
            found.append(typed);
        }
    }
    return found;
}

// Gives the exact class of each item, where itemsOf would also take a subclass. The names come
// from Qt's meta-object, so a cell class without Q_OBJECT would report its base class.
QStringList classesOf(const KRSensorDropdownViewController& panel) {
    QStringList names;
    for (QWidget* item : panel.collectionView()->items()) {
        names.append(QString::fromLatin1(item->metaObject()->className()));
    }
    return names;
}

// The menu-bar application's build of the shared views, while a test lives.
class KRMenuVariants {
public:
    KRMenuVariants() { KRNibRegistry::shared().setUsesMenuVariants(true); }
    // The registry is shared by the whole process, so the flag has to be cleared for tests that
    // run later. It is set to false rather than to its earlier value, so these objects must not be
    // nested.
    ~KRMenuVariants() { KRNibRegistry::shared().setUsesMenuVariants(false); }
};

// The sensor panel over a store with five temperatures, a voltage category whose only sensor is
// hidden, fans as a test asks, and two fan sets; what it hands to the main application, the
// usage events and the announcements are noted.
class KRSensorDropdownTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(services.process.bus.isValid());
        KRSensorDataStore& store = *services.process.store;
        // Gives keys TC0P to TC4P with values 40 to 44, so each row can be told apart by its
        // value.
        for (int i = 0; i < 5; ++i) {
            temperatures.append(krAddSensorRow(store, 0, QStringLiteral("TC%1P").arg(i), 40 + i));
        }
        krAddSensorRow(store, 2, QStringLiteral("VHID"), 12, 20, 1);
        store.setShowHIDSensors(false);
        store.setMainSensor(temperatures.first());
        quiet = store.createFanSetWithName(QStringLiteral("Quiet"), {});
        full = store.createFanSetWithName(QStringLiteral("Full"), {});
        // The pop-up lists Quiet before Full, and tests choose them by index 2 and 3. A creation
        // time one second later fixes that order even when both sets are made within the same
        // instant.
        full->setCreated(quiet->created().addSecs(1));
        store.save();
        // Not all of these may show: Voltage has a hidden sensor alone, Power is disabled, and
        // nothing in the fixture backs Nowhere. Fan shows only after addFans.
        services.sensorMenu->setDropdownItems(QList<KRDropdownItem>{
            section("main_sensor"), section("fan_control"), section("Temperature"), section("Fan"),
            section("Voltage"), section("Power", false), section("Nowhere"),
            section("applications")});
        closeObserver = KRLocalNotificationCenter::defaultCenter().addObserver(
            KRDropdownAppView::shouldClosePopupNotification,
            [this](const QString&, const QVariantMap&) { ++closeRequests; });
    }

    // Keys start again at F0Ac with each call, so a second call in one test would repeat them.
    // Each fan gets 2000 as its value and 6000 as the limit that percentages are taken of.
    void addFans(int count) {
        for (int i = 0; i < count; ++i) {
            fans.append(krAddSensorRow(*services.process.store, 1, QStringLiteral("F%1Ac").arg(i),
                                       2000, 6000));
        }
        services.process.store->save();
    }

    // The callbacks capture the fixture, so a panel must not outlive the test that made it. They
    // read permissionGranted and screenHeight when called, which is why a test can change either
    // after the panel exists. The closing updateUI builds the sections, so callers can look up
    // cells at once.
    std::unique_ptr<KRSensorDropdownViewController> makePanel() {
        auto panel = KRTwoPhase::make<KRSensorDropdownViewController>(
            KRSensorDropdownViewController::Dependencies{
                services.process.store, services.sensorMenu, services.settings,
                [this](const QString& name, const QVariantMap& userInfo) {
                    posted.append(name + QStringLiteral(" mode ") +
                                  userInfo.value(QStringLiteral("mode")).toString());
                },
                [this] { return permissionGranted; },
                [this](const QString& url) { openedURLs.append(url); },
                [this](const QString& name, const QVariantMap&) { events.append(name); },
                [this] { return screenHeight; }});
        panel->updateUI();
        return panel;
    }

    // Declared first so that the menu variants are switched on before any other member is built
    // and switched off after the others are gone.
    KRMenuVariants variants;
    KRTestMenuServices services;
    QList<std::shared_ptr<KRSensorEntity>> temperatures;
    QList<std::shared_ptr<KRSensorEntity>> fans;
    std::shared_ptr<KRFanSetEntity> quiet;
    std::shared_ptr<KRFanSetEntity> full;
    bool permissionGranted = true;
    // Without a value the height of the column is not capped.
    std::optional<int> screenHeight;
    QStringList openedURLs;
    QStringList events;
    QStringList posted;
    int closeRequests = 0;
    // Declared last and therefore destroyed first, while the counter its callback writes to still
    // exists.
    KRLocalNotificationCenter::Token closeObserver;
};

TEST_F(KRSensorDropdownTest, SectionSizesFollowTheirDataAndTheirContentFits) {
    addFans(2);
    // A list takes 19 for each row on top of 39: five temperatures give 39 + 95 = 134, and a
    // single fan in a later test gives 58.
    EXPECT_EQ(KRSensorListCell::cellSizeWithData(temperatures), QSize(280, 134));
    EXPECT_EQ(KRSensorTempCell::cellSize(), QSize(280, 65));
    EXPECT_EQ(KRDropdownAppCell::cellSize(), QSize(280, 30));

    struct Case {
        int fans;
        unsigned mode;
        int height;
        int tableHeight;
    };
    // The height is 80 plus 31 for each fan, and mode 1 adds 46 for the manual box. Two fans give
    // 80 + 62 = 142 in modes 0 and 2, and 142 + 46 = 188 in mode 1.
    for (const Case& c : {Case{1, 1, 157, 31}, Case{2, 0, 142, 62}, Case{1, 0, 111, 31},
                          Case{2, 1, 188, 62}, Case{2, 2, 142, 62}}) {
        const auto shown = fans.mid(0, c.fans);
        const QSize size = KRFanControlCell::cellSizeWithData(shown, c.mode);
        EXPECT_EQ(size, QSize(280, c.height)) << c.fans << " fans, mode " << c.mode;
        auto cell = KRTwoPhase::make<KRFanControlCell>();
        // The cell gets the computed size before it is filled, so the checks below tell whether
        // the content fits that size instead of letting the cell grow.
        cell->setFixedSize(size);
        cell->setFanSensors(shown);
        cell->setControlMode(c.mode);
        cell->setManualFanSet(quiet);
        cell->updateUI();
        // Has to be set before show(): the cell is then laid out like a visible widget, without a
        // window appearing on the screen.
        cell->setAttribute(Qt::WA_DontShowOnScreen);
        cell->show();
        settle();
        KRFanControlView* view = cell->fanControlView();
        EXPECT_EQ(view->fanControlTableView()->height(), c.tableHeight) << c.fans << " fans";
        // Nothing of the panel is cut off at the cell's bottom.
        QWidget* last = c.mode == 1 ? static_cast<QWidget*>(view->fanManualUtilBox())
                                    : view->fanControlTableView();
        EXPECT_LE(last->mapTo(cell.get(), QPoint(0, last->height())).y(), c.height)
            << c.fans << " fans, mode " << c.mode;
    }

    // A list is as tall as its rows under its title.
    auto list = KRTwoPhase::make<KRSensorListCell>();
    list->setFixedSize(KRSensorListCell::cellSizeWithData(temperatures));
    list->setSensors(temperatures);
    list->updateUI();
    list->setAttribute(Qt::WA_DontShowOnScreen);
    list->show();
    settle();
    // Equality matters in both directions: a smaller viewport would scroll, a larger one would
    // leave blank space below the fifth row.
    EXPECT_EQ(list->listView()->tableView()->viewport()->height(),
              5 * KRSensorListView::kMenuRowHeight);
    EXPECT_EQ(list->listView()->tableView()->rowHeight(0), KRSensorListView::kMenuRowHeight);
}

TEST_F(KRSensorDropdownTest, SectionsAreTheEnabledOnesThatHaveSomethingToShow) {
    addFans(1);
    const auto panel = makePanel();
    QStringList identifiers;
    for (const KRDropdownItem& item : panel->dropdownItems()) {
        identifiers.append(item.identifier());
    }
    EXPECT_EQ(identifiers,
              QStringList({"main_sensor", "fan_control", "Temperature", "Fan", "applications"}));
    // The cell type follows from the section: both sensor categories use the same list cell, while
    // the main sensor, the fan control and the applications have cells of their own.
    EXPECT_EQ(classesOf(*panel),
              QStringList({"KRSensorTempCell", "KRFanControlCell", "KRSensorListCell",
                           "KRSensorListCell", "KRDropdownAppCell"}));
    const KRSensorListCell* temperatureList = itemsOf<KRSensorListCell>(*panel).first();
    EXPECT_EQ(temperatureList->headerTitle(), QStringLiteral("TEMPERATURE"));
    EXPECT_EQ(temperatureList->sensors(), temperatures);
    EXPECT_EQ(itemsOf<KRSensorTempCell>(*panel).first()->sensor(), temperatures.first());

    // Once the fans are hidden as well, their list goes at the next reload.
    for (const auto& fan : fans) {
        // Source type 1 is hidden here because SetUp turned HID sensors off.
        fan->setSourceType(1);
    }
    // This renews the item list but leaves the cells alone, so the two differ until updateUI: four
    // items here, while the panel still holds both list cells.
    panel->reloadData();
    identifiers.clear();
    for (const KRDropdownItem& item : panel->dropdownItems()) {
        identifiers.append(item.identifier());
    }
    // The fan control stays although no fan is visible any more; just the list of the hidden
    // category goes.
    EXPECT_EQ(identifiers,
              QStringList({"main_sensor", "fan_control", "Temperature", "applications"}));
    // Shown at the next redraw.
    EXPECT_EQ(itemsOf<KRSensorListCell>(*panel).size(), 2);
    panel->updateUI();
    EXPECT_EQ(itemsOf<KRSensorListCell>(*panel).size(), 1);
}

TEST_F(KRSensorDropdownTest, TheColumnIsCappedByTheScreenAndNeverNegative) {
    struct Case {
        int content;
        std::optional<int> screen;
        int height;
    };
    // The cap is the screen height less 53, and never below zero. A screen of 873 just fits 820,
    // one of 800 leaves 747, and one of 40 would give -13 and so yields 0.
    for (const Case& c : {Case{820, 1000, 820}, Case{820, 873, 820}, Case{820, 800, 747},
                          Case{820, 40, 0}, Case{820, std::nullopt, 820}}) {
        EXPECT_EQ(KRDropdownViewController::collectionViewHeight(c.content, c.screen), c.height)
            << c.content << " on " << c.screen.value_or(-1);
    }

    addFans(1);
    // main 65 + fan 111 + temperatures 134 + fans 58 + apps 30, 4 gaps of 10 and the insets.
    const int content = 2 + 65 + 111 + 134 + 58 + 30 + 4 * 10 + 2;
    const auto panel = makePanel();
    EXPECT_EQ(panel->collectionViewHeightConstraint(), content);
    EXPECT_EQ(panel->collectionView()->contentHeight(), content);
    // 353 - 53 = 300, which is less than the 442 of content, so the cap takes effect at the next
    // updateUI.
    screenHeight = 353;
    panel->updateUI();
    EXPECT_EQ(panel->collectionViewHeightConstraint(), 300);
    // The capped column scrolls, its sections keep their width.
    EXPECT_EQ(panel->collectionView()->contentHeight(), content);
    EXPECT_EQ(itemsOf<KRSensorListCell>(*panel).first()->width(), 280);
    // 20 - 53 is negative, so the height has to stop at zero.
    screenHeight = 20;
    panel->updateUI();
    EXPECT_EQ(panel->collectionViewHeightConstraint(), 0);
}

// Runs each choice on a new panel and compares everything it may touch: the stored mode, the
// opened URLs, close requests, usage events and announcements. A refused choice leaves the mode
// alone and logs no event. Automatic boost without a condition does log its event, yet opens the
// rules instead of changing the mode.
TEST_F(KRSensorDropdownTest, TheModePopUpChangesTheModeOnlyWithThePermission) {
    addFans(1);
    KRSensorDataStore& store = *services.process.store;
    const auto condition = [&] {
        // Tied to the Quiet set, and created on demand because the mere existence of a condition
        // decides whether automatic boost can be chosen.
        return store.createFanConditionWithFanSet(quiet, temperatures.first(), 80, 0, false);
    };
    struct Case {
        const char* label;
        bool permission;
        bool withCondition;
        int item;
        unsigned modeAfter;
        QStringList urls;
        QStringList events;
    };
    // The number at the end is the mode whose rules are to be opened: 2 for automatic boost here,
    // 1 for the edit button in manual mode further down.
    const QString fanRule2 = QStringLiteral("caldrix://fan_rule/2");
    const QString permissionURL = QStringLiteral("caldrix://request_privilege_permission");
    // The pop-up: system 0, separator, Quiet 2, Full 3, separator, automatic boost 5.
    const QList<Case> cases = {
        {"no permission, a fan set", false, false, 3, 0, {permissionURL}, {}},
        {"no permission, automatic boost", false, true, 5, 0, {permissionURL}, {}},
        {"system", true, false, 0, 0, {}, {"[FanControl] Change System Mode"}},
        {"the second fan set", true, false, 3, 1, {}, {"[FanControl] Change Manual Mode"}},
        {"automatic boost without a condition",
         true,
         false,
         5,
         0,
         {fanRule2},
         {"[FanControl] Change AutoBoost Mode"}},
        {"automatic boost with a condition",
         true,
         true,
         5,
         2,
         {},
         {"[FanControl] Change AutoBoost Mode"}},
    };
    for (const Case& c : cases) {
        // The store and the recording lists are shared by the cases, so each one starts from
        // system mode, the Quiet set and empty lists.
        store.setFanControlMode(KRSensorDataStore::FanControlSystem);
        store.setManualFanSetId(quiet->identifier());
        std::shared_ptr<KRFanConditionEntity> added;
        if (c.withCondition) {
            added = condition();
        }
        permissionGranted = c.permission;
        openedURLs.clear();
        events.clear();
        posted.clear();
        closeRequests = 0;
        const auto panel = makePanel();
        QComboBox* popUp =
            itemsOf<KRFanControlCell>(*panel).first()->fanControlView()->fanControlModeButton();
        popUp->setCurrentIndex(c.item);
        // QComboBox emits activated for a user's choice but not for setCurrentIndex, so the signal
        // is sent by hand. The index is set first, as it would be after a real choice.
        emit popUp->activated(c.item);

        EXPECT_EQ(store.fanControlMode(), c.modeAfter) << c.label;
        EXPECT_EQ(openedURLs, c.urls) << c.label;
        // Each opened URL comes with one request to close the popup, and choices that stay within
        // the panel make none.
        EXPECT_EQ(closeRequests, c.urls.size()) << c.label;
        EXPECT_EQ(events, c.events) << c.label;
        // Every change is announced, with the mode; a refused or redirected choice is not.
        EXPECT_EQ(posted.size(), c.events.isEmpty() || !c.urls.isEmpty() ? 0 : 1) << c.label;
        // The case began with Quiet as the manual set, so finding Full shows that the chosen set
        // was stored along with the mode.
        if (c.modeAfter == KRSensorDataStore::FanControlManual) {
            EXPECT_EQ(store.manualFanSetId(), full->identifier()) << c.label;
        }
        // The button is looked up again because popUp would dangle if the panel had made its
        // sections anew.
        if (c.urls == QStringList{fanRule2}) {
            // The pop-up is back on the mode the fans are in.
            EXPECT_EQ(itemsOf<KRFanControlCell>(*panel)
                          .first()
                          ->fanControlView()
                          ->fanControlModeButton()
                          ->currentIndex(),
                      0)
                << c.label;
        }
        // A condition left in the store would turn the later case without a condition into one
        // that has it.
        if (added) {
            store.deleteObject(added);
        }
    }

    // The edit button asks the main application for the rules in the current mode; the link
    // button and the speeds go to the view model without a permission check.
    permissionGranted = false;
    // The manual set is still Quiet from the last pass of the loop, so the speed set below ends up
    // in the values of Quiet.
    store.setFanControlMode(KRSensorDataStore::FanControlManual);
    openedURLs.clear();
    const auto panel = makePanel();
    KRFanControlView* view = itemsOf<KRFanControlCell>(*panel).first()->fanControlView();
    view->fanControlEditButton()->click();
    EXPECT_EQ(openedURLs, QStringList({"caldrix://fan_rule/1"}));
    // setChecked does not emit clicked, so the handler is called directly afterwards. The state
    // comes first because the handler takes the new link setting from the button.
    view->fanManualUtilLinkButton()->setChecked(true);
    panel->fanControlViewManualUtilLinkButtonTapped(view->fanManualUtilLinkButton());
    EXPECT_TRUE(store.manualLinkEnabled());
    // Half of the fan's 6000 is 3000, stored under the fan's key.
    panel->fanControlViewDidChangeFanSpeedWithPercent(0.5, fans.first());
    EXPECT_EQ(quiet->valueDict().value_or(QVariantMap()).value(fans.first()->key()).toInt(), 3000);
}

TEST_F(KRSensorDropdownTest, LeavingAListKeepsTheDetailOnlyTowardsItsSide) {
    const QSizeF visible(280, 95);
    struct Case {
        QPointF location;
        Qt::Edge side;
        bool clears;
    };
    // With the detail on the left, leaving at x = 289 keeps the selection of a list 280 wide,
    // while 291 clears it. At x = 100 the height decides: y from 10 to 75 keeps it, 9 and 76 clear
    // it. With the detail on the right the sides are reversed.
    for (const Case& c :
         {Case{{-5, 40}, Qt::LeftEdge, false}, Case{{289, 40}, Qt::LeftEdge, false},
          Case{{291, 40}, Qt::LeftEdge, true}, Case{{100, 9}, Qt::LeftEdge, true},
          Case{{100, 10}, Qt::LeftEdge, false}, Case{{100, 75}, Qt::LeftEdge, false},
          Case{{100, 76}, Qt::LeftEdge, true}, Case{{-11, 40}, Qt::RightEdge, true},
          Case{{300, 40}, Qt::RightEdge, false}}) {
        EXPECT_EQ(KRSensorListView::clearsSelectionOnExit(c.location, visible, c.side), c.clears)
            << c.location.x() << "," << c.location.y() << " side " << int(c.side);
    }

    // The row under the pointer opens its detail beside the panel; leaving towards the detail
    // keeps it, leaving through the other side closes it.
    const auto panel = makePanel();
    // The popover is placed by the row's position on the screen, so the panel has to be shown and
    // laid out before the pointer is simulated.
    panel->show();
    settle();
    KRSensorListView* list = itemsOf<KRSensorListCell>(*panel).first()->listView();
    KRTrackingTableView* table = list->tableView();
    // 1.5 row heights is the middle of the second row, hence index 1.
    list->trackingTableViewMouseMoved(table, QPointF(30, 1.5 * KRSensorListView::kMenuRowHeight));
    EXPECT_EQ(panel->selectedSensor(), temperatures.at(1));
    EXPECT_EQ(list->selectedSensor(), temperatures.at(1));
    ASSERT_TRUE(panel->detailPopover()->isShown());
    EXPECT_EQ(panel->detailViewController()->sensor(), temperatures.at(1));
    EXPECT_EQ(panel->detailViewController()->tempView()->cpuTempValueField()->text(),
              KRSensorFormatter::tidyStringValueFromSensor(*temperatures.at(1)));
    // Beside the row, on the side it has room for.
    const QRect row(table->viewport()->mapToGlobal(QPoint(0, KRSensorListView::kMenuRowHeight)),
                    QSize(table->viewport()->width(), KRSensorListView::kMenuRowHeight));
    // Both rectangles are in screen coordinates, so they can be compared directly. They must not
    // overlap horizontally, or the detail would cover the row under the pointer.
    const QRect detail = panel->detailPopover()->geometry();
    EXPECT_TRUE(detail.right() < row.left() || detail.left() > row.right());
    EXPECT_EQ(list->detailSide(), detail.right() < row.left() ? Qt::LeftEdge : Qt::RightEdge);

    // The side depends on the room on the screen, so the exit points are derived from the side in
    // use. Both outer values lie 20 beyond the list, farther than the tolerated margin.
    const double towards = list->detailSide() == Qt::LeftEdge ? -5 : 300;
    const double away = list->detailSide() == Qt::LeftEdge ? 300 : -20;
    // A y of 30 lies inside the band that keeps the detail, so x alone decides. This first exit
    // changes nothing, and the second one starts from the same selection.
    list->trackingTableViewMouseExited(table, QPointF(towards, 30));
    EXPECT_TRUE(panel->detailPopover()->isShown());
    list->trackingTableViewMouseExited(table, QPointF(away, 30));
    EXPECT_FALSE(panel->detailPopover()->isShown());
    EXPECT_EQ(panel->selectedSensor(), nullptr);
    EXPECT_EQ(list->selectedSensor(), nullptr);

    // Below the last row there is no sensor; clicks choose none.
    list->trackingTableViewMouseMoved(table, QPointF(30, 6 * KRSensorListView::kMenuRowHeight));
    // The five rows end at five row heights, so the pointer at six is over empty space.
    EXPECT_EQ(panel->selectedSensor(), nullptr);
    table->selectRow(2);
    // Pointer movement is what chooses a sensor; a row selected in the table must not open a
    // detail.
    list->tableViewSelected();
    EXPECT_EQ(list->selectedSensor(), nullptr);
}

TEST_F(KRSensorDropdownTest, TicksRedrawTheSensorsWithoutMakingTheSectionsAgain) {
    addFans(1);
    const auto panel = makePanel();
    panel->show();
    settle();
    KRSensorListView* list = itemsOf<KRSensorListCell>(*panel).first()->listView();
    list->trackingTableViewMouseMoved(list->tableView(),
                                      QPointF(30, 0.5 * KRSensorListView::kMenuRowHeight));
    ASSERT_TRUE(panel->detailPopover()->isShown());
    // Kept for comparing pointers: equal lists mean that the same widgets are still in place, not
    // merely equal ones.
    const auto before = panel->collectionView()->items();
    QComboBox* popUp =
        itemsOf<KRFanControlCell>(*panel).first()->fanControlView()->fanControlModeButton();

    temperatures.first()->setValue(71);
    quiet->setName(QStringLiteral("Hush"));
    // The new value and the new set name are both in the store before the tick, so the checks can
    // tell which views read it again: the sensor views show 71°, while the pop-up still says
    // Quiet.
    KRLocalNotificationCenter::defaultCenter().postNotification(
        KRMenuFlowManager::kSensorsUpdateNotification);
    settle();
    EXPECT_EQ(panel->collectionView()->items(), before);
    EXPECT_EQ(list->cellForRow(0)->valueField()->text(), QStringLiteral("71°"));
    EXPECT_EQ(itemsOf<KRSensorTempCell>(*panel).first()->tempView()->cpuTempValueField()->text(),
              QStringLiteral("71°"));
    EXPECT_EQ(panel->detailViewController()->tempView()->cpuTempValueField()->text(),
              QStringLiteral("71°"));
    // The fan control is left as it was, and the row under the pointer stays chosen.
    EXPECT_EQ(popUp->itemText(2), QStringLiteral("Quiet"));
    EXPECT_EQ(list->selectedSensor(), temperatures.first());
    EXPECT_TRUE(panel->detailPopover()->isShown());

    // A fan controller announcement, from any process, makes every section again; the detail
    // stays beside its sensor's row, wherever the row now stands.
    services.process.store->setFanControlMode(KRSensorDataStore::FanControlManual);
    // Manual mode raises the one-fan control from 111 to 157, which pushes the Temperature list
    // below it down by 46. The detail therefore has to follow its row to pass the checks further
    // down.
    services.process.store->setManualFanSetId(quiet->identifier());
    KRDistributedNotificationCenter::defaultCenter().postNotification(
        KRFanController::kFanControllerShouldUpdateNotification, {{"appMode", 1}});
    // The announcement travels over the bus and arrives later, so the test polls for the new set
    // name, which proves that the fan control was made again. The empty check guards the first()
    // call.
    ASSERT_TRUE(krWaitUntil([&] {
        const auto cells = itemsOf<KRFanControlCell>(*panel);
        return !cells.isEmpty() &&
               cells.first()->fanControlView()->fanControlModeButton()->itemText(2) ==
                   QStringLiteral("Hush");
    }));
    settle();
    EXPECT_TRUE(panel->detailPopover()->isShown());
    EXPECT_EQ(panel->detailViewController()->sensor(), temperatures.first());
    // The former list went with the old sections, so the pointer has to be replaced before it is
    // used.
    list = itemsOf<KRSensorListCell>(*panel).first()->listView();
    EXPECT_EQ(list->selectedSensor(), temperatures.first());
    const QRect row(
        list->tableView()->viewport()->mapToGlobal(QPoint(0, 0)),
        QSize(list->tableView()->viewport()->width(), KRSensorListView::kMenuRowHeight));
    const QRect detail = panel->detailPopover()->geometry();
    EXPECT_TRUE(detail.right() < row.left() || detail.left() > row.right());
    // Together with the next check this demands that the detail and the row share some height, not
    // that they are aligned.
    EXPECT_LE(detail.top(), row.bottom());
    EXPECT_GE(detail.bottom(), row.top());

    // Once the sensor's row is gone, so is the detail.
    services.sensorMenu->setDropdownItems(
        QList<KRDropdownItem>{section("main_sensor"), section("fan_control"), section("Fan")});
    // The panel hears of the new items asynchronously. Its cells change at the redraw that
    // follows, and with them the detail loses its row.
    ASSERT_TRUE(krWaitUntil([&] { return panel->dropdownItems().size() == 3; }));
    panel->updateUI();
    EXPECT_FALSE(panel->detailPopover()->isShown());

    // Closing the panel closes the detail.
    services.sensorMenu->setDropdownItems(
        QList<KRDropdownItem>{section("main_sensor"), section("Temperature")});
    ASSERT_TRUE(krWaitUntil([&] { return panel->dropdownItems().size() == 2; }));
    panel->updateUI();
    settle();
    list = itemsOf<KRSensorListCell>(*panel).first()->listView();
    list->trackingTableViewMouseMoved(list->tableView(),
                                      QPointF(30, 0.5 * KRSensorListView::kMenuRowHeight));
    ASSERT_TRUE(panel->detailPopover()->isShown());
    // The popover is a window of its own and would otherwise stay on the screen after the panel
    // has gone.
    panel->hide();
    EXPECT_FALSE(panel->detailPopover()->isShown());
}

TEST_F(KRSensorDropdownTest, TheDetailStoresTheRangeAndShowsWhatTheMenuBarHolds) {
    const auto panel = makePanel();
    KRSensorDropdownDetailViewController* detail = panel->detailViewController();
    detail->setSensor(temperatures.at(2));

    // The range every graph shares.
    detail->graphView()->graphSegmentedControl()->setSelectedSegment(1);
    detail->graphView()->graphSegmentedControlValueChanged(1);
    EXPECT_EQ(services.settings->graphTimeRange(), 1u);
    EXPECT_EQ(detail->graphView()->timeRange(), 1u);

    // The switch adds the sensor to the menu bar and says so in the usage events.
    KRSensorMenuSwitchView* menuSwitch = detail->menuSwitchView();
    EXPECT_FALSE(menuSwitch->menuBarSwitch()->isChecked());
    // click() toggles the switch and emits its signals as a user's click would, so no handler has
    // to be called by hand.
    menuSwitch->menuBarSwitch()->click();
    EXPECT_TRUE(services.sensorMenu->isActiveItemById(temperatures.at(2)->key()));
    EXPECT_TRUE(menuSwitch->menuBarSwitch()->isChecked());
    EXPECT_EQ(events, QStringList({"[Sensor] Show In Menu"}));
    menuSwitch->menuBarSwitch()->click();
    EXPECT_FALSE(services.sensorMenu->isActiveItemById(temperatures.at(2)->key()));

    // A sensor that appeared after the menu bar's items were listed cannot be added: the
    // switch goes back off.
    const auto late = krAddSensorRow(*services.process.store, 0, QStringLiteral("TLAT"), 33);
    services.process.store->save();
    // The sensor exists in the store but not in the item list that the menu bar already holds, so
    // the switch has nothing to activate.
    detail->setSensor(late);
    menuSwitch->menuBarSwitch()->click();
    EXPECT_FALSE(services.sensorMenu->isActiveItemById(late->key()));
    EXPECT_FALSE(menuSwitch->menuBarSwitch()->isChecked());
    // Still the one event from the first click: neither switching the sensor off nor the refused
    // attempt is logged.
    EXPECT_EQ(events.size(), 1);
}

} // namespace
