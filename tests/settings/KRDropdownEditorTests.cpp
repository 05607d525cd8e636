/*
 * Checks the sheet in which the sections of the drop-down menu are ordered and switched on or off.
 * The fixture creates the sheet through the nib registry, fills it with four sections and sets a
 * RecordingPane as its delegate. A drop runs from the sheet to the pane, which records the move
 * and hands the new order back through setDropdownItems; a switch runs the same way but only
 * reports the changed item. Other tests call the static helpers for drop positions, row heights
 * and section names directly.
 */
#include "app/main/KRDropdownSettingCell.h"
#include "app/main/KRDropdownSettingsViewController.h"
#include "core/data/KRDataManager.h"
#include "core/data/KRSensorDataStore.h"
#include "platform/ui/KRNibRegistry.h"
#include "tests/data/KRPrivateSessionBus.h"
#include "tests/data/KRTestSensorRows.h"

#include <QtCore/QMimeData>
#include <QtWidgets/QHeaderView>
#include <gtest/gtest.h>

namespace {

using Proposal = KRDropdownSettingsViewController::DropProposal;

// Stands in for the pane that owns the order. Moves are recorded before the answer is given, so a
// refused move is still seen.
class RecordingPane : public KRDropdownSettingsViewDelegate {
public:
    bool dropdownSettingsViewControllerShouldMoveItemId(KRDropdownSettingsViewController* sheet,
                                                        const QString& itemId, qsizetype fromIndex,
                                                        qsizetype toIndex) override {
        moves.push_back({itemId, fromIndex, toIndex});
        // The sheet does not reorder its own list; the new order reaches it through
        // setDropdownItems. Without this step an accepted drop would leave the rows as they were.
        if (answer) {
            // As the pane does: the new order goes back to the sheet.
            QList<KRDropdownItem> items = sheet->dropdownItems();
            items.move(fromIndex, toIndex);
            sheet->setDropdownItems(items);
        }
        return answer;
    }
    void dropdownSettingsViewControllerShouldUpdateItem(KRDropdownSettingsViewController*,
                                                        const KRDropdownItem& item) override {
        updates.push_back(item);
    }
    struct Move {
        QString itemId;
        qsizetype from;
        qsizetype to;
    };
    bool answer = true;
    std::vector<Move> moves;
    std::vector<KRDropdownItem> updates;
};

// Every section starts enabled, so one click in the switch test turns it off. By default the
// source is 1; the naming test also uses 0.
KRDropdownItem section(const char* identifier, bool canMove, unsigned source = 1) {
    return KRDropdownItem(QString::fromLatin1(identifier), 0, source, {}, true, canMove);
}

// A sheet with a fixed first section and three that move, as the sensors pane presents it.
class KRDropdownSettingsViewControllerTest : public testing::Test {
protected:
    void SetUp() override {
        auto widget = KRNibRegistry::shared().instantiateController(
            KRDropdownSettingsViewController::storyboardName,
            KRDropdownSettingsViewController::storyboardIdentifier);
        // Ownership passes from the returned widget to the fixture. If the registry built another
        // class the cast gives null, and the check below ends the test before any use.
        sheet.reset(qobject_cast<KRDropdownSettingsViewController*>(widget.release()));
        ASSERT_TRUE(sheet);
        sheet->setDropdownItems({section("cpu_usage", false), section("cpu_usage_graph", true),
                                 section("cpu_top_processes", true), section("cpu_uptime", true)});
        sheet->setDelegate(pane);
        sheet->resize(380, 420);
        // Set before show, so the sheet is laid out and its cells exist without a window
        // appearing.
        sheet->setAttribute(Qt::WA_DontShowOnScreen);
        sheet->show();
    }

    // Reads the order from the cells rather than from the item list, so a list that changed
    // without its rows being refreshed would be noticed.
    QStringList shownOrder() const {
        QStringList order;
        for (int row = 0; row < sheet->dropdownItems().size(); ++row) {
            order.append(sheet->cellForRow(row)->dropdownItem().identifier());
        }
        return order;
    }

    // Declared before the sheet, so it is destroyed after it and the delegate outlives its user.
    std::shared_ptr<RecordingPane> pane = std::make_shared<RecordingPane>();
    std::unique_ptr<KRDropdownSettingsViewController> sheet;
};

TEST_F(KRDropdownSettingsViewControllerTest, FixedRowsCannotMoveNorTakeADropAbove) {
    // Drags started in the table carry its viewport as their source, and validateDrop compares
    // against that.
    QObject* own = sheet->dropDownItemsTableView()->viewport();
    EXPECT_FALSE(sheet->canDragRow(0));
    EXPECT_TRUE(sheet->canDragRow(1));
    // Row 4 is one past the last of the four rows.
    EXPECT_FALSE(sheet->canDragRow(4));
    struct Case {
        Proposal proposal;
        bool valid;
    };
    // Only a proposal above a movable row is valid. Above row 0 would push the fixed section down,
    // on a row has no meaning for an order, and row 4 lies below the last section.
    for (const Case& c : {Case{{0, true}, false}, Case{{1, true}, true}, Case{{3, true}, true},
                          Case{{2, false}, false}, Case{{4, true}, false}}) {
        EXPECT_EQ(sheet->validateDrop(own, c.proposal), c.valid)
            << c.proposal.row << (c.proposal.above ? " above" : " on");
    }
    // Only the sheet's own rows may land on it.
    QWidget stranger;
    // Qt gives a null source when the drag comes from another application.
    EXPECT_FALSE(sheet->validateDrop(nullptr, {1, true}));
    EXPECT_FALSE(sheet->validateDrop(&stranger, {1, true}));
}

TEST_F(KRDropdownSettingsViewControllerTest, AProposalIsAboveNearABoundaryAndOnInTheMiddle) {
    struct Case {
        double y;
        Proposal proposal;
    };
    // With four rows of 50, y = 10 is near the top of row 0 and means above it, 25 is its middle
    // and means on it, and 40 is near its lower edge and means above row 1. The boundary below the
    // last row is row 4, and 260, past the table, is held there too.
    for (const Case& c :
         {Case{0, {0, true}}, Case{10, {0, true}}, Case{25, {0, false}}, Case{40, {1, true}},
          Case{55, {1, true}}, Case{199, {4, true}}, Case{260, {4, true}}}) {
        EXPECT_EQ(KRDropdownSettingsViewController::dropProposal(c.y, 50, 4), c.proposal) << c.y;
    }
    // Without rows there is no height to divide by, so the answer is fixed: above row 0.
    EXPECT_EQ(KRDropdownSettingsViewController::dropProposal(30, 0, 0), (Proposal{0, true}));
}

TEST_F(KRDropdownSettingsViewControllerTest, ADropMovesTheDraggedSectionAboveTheRow) {
    QMimeData data;
    struct Case {
        const char* dragged;
        qsizetype row;
        bool taken;
        qsizetype from;
        qsizetype to;
    };
    // The cases build on each other. cpu_uptime first moves from 3 to 1. Dropped above row 3 it
    // then goes from 1 to 2, because taking it out shifts the later rows up by one. Now at 2, a
    // drop above row 3 or above row 2 would leave it where it is, so neither is taken.
    for (const Case& c : {Case{"cpu_uptime", 1, true, 3, 1}, Case{"cpu_uptime", 3, true, 1, 2},
                          Case{"cpu_uptime", 3, false, 0, 0}, Case{"cpu_uptime", 2, false, 0, 0},
                          Case{"no_such_section", 1, false, 0, 0}}) {
        pane->moves.clear();
        const QStringList before = shownOrder();
        data.setText(QString::fromLatin1(c.dragged));
        EXPECT_EQ(sheet->acceptDrop(data, c.row), c.taken) << c.dragged << " " << c.row;
        // A drop without effect or with an unknown section must not even reach the pane.
        if (!c.taken) {
            EXPECT_TRUE(pane->moves.empty());
            EXPECT_EQ(shownOrder(), before);
            continue;
        }
        ASSERT_EQ(pane->moves.size(), 1u);
        // The sheet reports the move by its indices alone; the identifier stays null.
        EXPECT_TRUE(pane->moves[0].itemId.isNull());
        EXPECT_EQ(pane->moves[0].from, c.from);
        EXPECT_EQ(pane->moves[0].to, c.to);
        EXPECT_EQ(shownOrder().at(c.to), QString::fromLatin1(c.dragged));
    }
    // A move the pane refuses changes nothing.
    pane->answer = false;
    // The section now stands at row 1, so a drop above row 3 would be a real move to 2. Only the
    // pane's answer can stop it.
    data.setText(QStringLiteral("cpu_usage_graph"));
    const QStringList before = shownOrder();
    EXPECT_FALSE(sheet->acceptDrop(data, 4 - 1));
    EXPECT_EQ(shownOrder(), before);
}

TEST_F(KRDropdownSettingsViewControllerTest, RowsFillTheTableAndAnEmptyListDividesNothing) {
    // The height is shared out evenly, 200 / 4 = 50. With no rows the result is empty instead of a
    // division by zero.
    EXPECT_EQ(KRDropdownSettingsViewController::rowHeightForTable(200, 4), 50);
    EXPECT_EQ(KRDropdownSettingsViewController::rowHeightForTable(200, 0), std::nullopt);
    KRCellTableView* table = sheet->dropDownItemsTableView();
    // The height is fixed first because updateUI derives the row heights from it.
    table->setFixedHeight(200);
    sheet->updateUI();
    for (int row = 0; row < 4; ++row) {
        EXPECT_EQ(table->rowHeight(row), 50) << row;
    }
    sheet->setDropdownItems({});
    sheet->updateUI();
    EXPECT_EQ(table->model()->rowCount(), 0);
}

TEST_F(KRDropdownSettingsViewControllerTest, ASwitchStoresTheSectionsNewState) {
    KRDropdownSettingCell* cell = sheet->cellForRow(2);
    ASSERT_TRUE(cell);
    EXPECT_TRUE(cell->switchControl()->isChecked());
    // The drag handle shows only on sections that can move; the fixed first row hides it.
    EXPECT_FALSE(cell->reorganizeImageView()->isHidden());
    EXPECT_TRUE(sheet->cellForRow(0)->reorganizeImageView()->isHidden());
    cell->switchControl()->click();
    ASSERT_EQ(pane->updates.size(), 1u);
    EXPECT_EQ(pane->updates[0].identifier(), QStringLiteral("cpu_top_processes"));
    EXPECT_FALSE(pane->updates[0].enabled());
    // After one click three places must agree: the item sent to the pane, the sheet's own list and
    // the cell's item.
    EXPECT_FALSE(sheet->dropdownItems().at(2).enabled());
    EXPECT_FALSE(cell->dropdownItem().enabled());
}

TEST_F(KRDropdownSettingsViewControllerTest, TextsComeFromTheSectionsAndTheStoredCategories) {
    // The bus must exist before the data manager is set up, and as a local object it lasts until
    // the test ends.
    KRPrivateSessionBus bus;
    ASSERT_TRUE(bus.isValid());
    KRDataManager::setupWithAppMode(KRAppModeMain);
    KRSensorDataStore& store = *KRDataManager::shared().sensorDataStore();
    // This one stored row gives the "Voltage" section its name. No row is stored for "Current", so
    // that one shows "--" below.
    krAddSensorRow(store, 2, "VC0C");
    store.save();
    EXPECT_EQ(sheet->dropDownSectionField()->text(), QStringLiteral("Drop-down Menu"));
    EXPECT_EQ(sheet->closeButton()->text(), QStringLiteral("Close"));
    struct Case {
        KRDropdownItem item;
        QString name;
    };
    // The identifier has no known name, so "Custom" can only come from the title. The last case
    // has neither and shows "--".
    KRDropdownItem titled = section("cpu_custom", true);
    titled.setTitle(QStringLiteral("Custom"));
    // The fixed names do not depend on a single source: "applications" reads the same with 0 and
    // with 1.
    for (const Case& c :
         {Case{section("applications", false, 0), "Applications"},
          Case{section("applications", false, 1), "Applications"},
          Case{section("main_sensor", false, 0), "Main Sensor"},
          Case{section("fan_control", true, 0), "Fan Control"},
          Case{section("Voltage", true, 0), "Voltage"}, Case{section("Current", true, 0), "--"},
          Case{section("cpu_usage_per_core", true), "Usage per Core"},
          Case{section("cpu_load_average", true), "Load Average"}, Case{titled, "Custom"},
          Case{section("cpu_other", true), "--"}}) {
        EXPECT_EQ(KRDropdownSettingCell::nameForItem(c.item), c.name)
            << c.item.identifier().toStdString();
    }
}

} // namespace
