#include "app/main/KRMenuItemSettingCell.h"
#include "app/main/KRMenuItemSettingsView.h"
#include "app/main/LeftAlignedFlowLayout.h"
#include "core/data/KRColorExtension.h"
#include "core/data/KRMenuItem.h"
#include "core/data/KRThemeManager.h"
#include "platform/foundation/KRUserDefaults.h"
#include "platform/ui/KRPalette.h"
#include "platform/ui/KRUIMetrics.h"
#include "tests/foundation/KRTestWait.h"
#include "tests/ui/KRTestContrast.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMimeData>
#include <QtGui/QFontMetricsF>
#include <QtWidgets/QGraphicsOpacityEffect>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace {

// Two units of inset and spacing everywhere, which the expected frames below are built from.
LeftAlignedFlowLayout editorLayout() {
    LeftAlignedFlowLayout layout;
    layout.setMinimumInteritemSpacing(2);
    layout.setMinimumLineSpacing(2);
    layout.setSectionInset(QMarginsF(2, 2, 2, 2));
    return layout;
}

TEST(LeftAlignedFlowLayoutTest, LinesArePackedToTheLeftAtTheMinimumSpacing) {
    const LeftAlignedFlowLayout layout = editorLayout();
    // 100 wide: 96 inside the insets; 40 + 2 + 30 fit, the next 30 starts the second line.
    const QList<QSizeF> sizes = {{40, 24}, {30, 24}, {30, 24}, {60, 24}, {37, 24}};
    const auto attributes =
        layout.layoutAttributesForElementsInRect(QRectF(0, 0, 100, 1000), sizes, 100);
    // Stops here on a wrong count, because the loop below indexes the result by the expected
    // frames.
    ASSERT_EQ(attributes.size(), 5u);
    const std::vector<QRectF> expected = {
        {2, 2, 40, 24}, {44, 2, 30, 24}, {2, 28, 30, 24}, {34, 28, 60, 24}, {2, 54, 37, 24}};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(attributes[i].index, qsizetype(i));
        EXPECT_EQ(attributes[i].frame, expected[i]) << i;
    }
    // Three lines of 24, two gaps of 2 and the two insets of 2 make 80.
    EXPECT_EQ(layout.contentHeight(sizes, 100), 80);

    // The plain flow layout shares the spare room of a line out between its items.
    KRCollectionViewFlowLayout flow;
    flow.setMinimumInteritemSpacing(2);
    flow.setSectionInset(QMarginsF(2, 2, 2, 2));
    const auto spread =
        flow.layoutAttributesForElementsInRect(QRectF(0, 0, 100, 1000), {{40, 24}, {30, 24}}, 100);
    // The two items take 70 of the 96 units, and the remaining 26 become the gap, so the second
    // ends at the right inset, 100 - 2. Packed to the left it would end at 74.
    EXPECT_EQ(spread[1].frame.right(), 98);
}

TEST(LeftAlignedFlowLayoutTest, OnlyItemsInTheRectangleAreLaidOut) {
    const LeftAlignedFlowLayout layout = editorLayout();
    // Two items of 90 do not fit into 96, so each has its own line, with tops at 2, 28, 54 and so
    // on. The rectangle covers 30 to 50 and meets only the second line, 28 to 52; the item found
    // keeps its index in the full list.
    const QList<QSizeF> sizes(6, QSizeF(90, 24));
    const auto attributes =
        layout.layoutAttributesForElementsInRect(QRectF(0, 30, 100, 20), sizes, 100);
    ASSERT_EQ(attributes.size(), 1u);
    EXPECT_EQ(attributes[0].index, 1);
    EXPECT_EQ(attributes[0].frame.left(), 2);
}

TEST(LeftAlignedFlowLayoutTest, ADropGoesBeforeTheItemItLandsOn) {
    const LeftAlignedFlowLayout layout = editorLayout();
    const QList<QSizeF> sizes = {{40, 24}, {30, 24}, {30, 24}};
    const auto attributes =
        layout.layoutAttributesForElementsInRect(QRectF(0, 0, 100, 1000), sizes, 100);
    struct Case {
        QPointF point;
        qsizetype index;
    };
    // The frames are 2 to 42 and 44 to 74 on the first line and 2 to 32 on the second. A point in
    // the gap, x 43, belongs to the item after it. Right of the first line, x 90, gives 2, the
    // first item of the next line. Past the last item or below all lines gives 3, the end of the
    // list.
    for (const Case& c : {Case{{0, 0}, 0}, Case{{10, 10}, 0}, Case{{41, 10}, 0}, Case{{43, 10}, 1},
                          Case{{70, 10}, 1}, Case{{90, 10}, 2}, Case{{20, 40}, 2},
                          Case{{80, 40}, 3}, Case{{10, 300}, 3}}) {
        EXPECT_EQ(KRCollectionViewFlowLayout::dropIndexForPoint(attributes, c.point, 3), c.index)
            << c.point.x() << "," << c.point.y();
    }
    // An empty strip still takes a drop, at index 0.
    EXPECT_EQ(KRCollectionViewFlowLayout::dropIndexForPoint({}, QPointF(5, 5), 0), 0);
}

TEST(KRMenuItemSettingCellTest, SizesFollowTheItemType) {
    // The expected widths are measured with the same font, as fixed numbers would depend on the
    // fonts installed. A text cell is the text width rounded up plus 30.
    const QFontMetricsF metrics(KRUIMetrics::systemFont(13));
    const auto textWidth = [&](const QString& text) {
        return std::ceil(
                   metrics.boundingRect(QRectF(0, 0, 1e6, 17), Qt::TextSingleLine, text).width()) +
               30;
    };
    struct Case {
        unsigned type;
        QString title;
        QSizeF size;
    };
    // Labels and icons have a fixed width whatever their title says. A spacer has no title and is
    // measured as if it were two dashes.
    for (const Case& c : {
             Case{KRMenuItemTypeLabel, QStringLiteral("A much longer label title"), {37, 24}},
             Case{KRMenuItemTypeIcon, QStringLiteral("Icon"), {45, 24}},
             Case{KRMenuItemTypeText, QStringLiteral("Total"), {textWidth("Total"), 24}},
             Case{KRMenuItemTypeSpacer, QString(), {textWidth("--"), 24}},
             Case{KRMenuItemTypeCustom,
                  QStringLiteral("Load 15 min"),
                  {textWidth("Load 15 min"), 24}},
         }) {
        const KRMenuItem item(QStringLiteral("id"), c.type, 0, c.title, {}, {});
        EXPECT_EQ(KRMenuItemSettingCell::cellSizeWithItem(item), c.size) << c.type;
    }
    // A longer text gets a wider item.
    EXPECT_GT(KRMenuItemSettingCell::cellSizeWithItem(
                  KRMenuItem("a", KRMenuItemTypeText, 0, "Load 15 min", {}, {}))
                  .width(),
              KRMenuItemSettingCell::cellSizeWithItem(
                  KRMenuItem("b", KRMenuItemTypeText, 0, "Idle", {}, {}))
                  .width());
}

TEST(KRMenuItemSettingCellTest, LabelsAndTitlesReadOnTheirBlue) {
    KRUserDefaults& defaults = KRUserDefaults::standardUserDefaults();
    for (const bool dark : {false, true}) {
        defaults.setObject(dark ? QStringLiteral("Dark") : QStringLiteral("Light"),
                           KRThemeManager::interfaceStyleKey);
        const QColor well = KRPalette::paletteForAppearance(dark, KRColorExtension::appBlueColor())
                                .color(QPalette::Window);
        for (const bool active : {false, true}) {
            for (const unsigned type : {KRMenuItemTypeLabel, KRMenuItemTypeText}) {
                auto cell = KRTwoPhase::make<KRMenuItemSettingCell>();
                cell->setIsActive(active);
                cell->setItem(KRMenuItem(QStringLiteral("id"), type, 0, QStringLiteral("Fan"),
                                         QStringLiteral("fan"), {}));
                const QSizeF size = KRMenuItemSettingCell::cellSizeWithItem(cell->item());
                cell->resize(size.toSize());
                cell->setAttribute(Qt::WA_DontShowOnScreen);
                cell->show();
                QCoreApplication::processEvents();
                QImage image(cell->size(), QImage::Format_ARGB32);
                image.fill(well);
                cell->render(&image);
                const std::string where =
                    std::to_string(dark) + std::to_string(active) + std::to_string(type);
                // The blue left of the content, from top to bottom, against the white content.
                for (int y = 3; y < image.height() - 3; ++y) {
                    EXPECT_GE(krContrast(image.pixelColor(4, y), Qt::white), 4.5)
                        << where << " at " << y;
                }
                QWidget* content = type == KRMenuItemTypeLabel
                                       ? static_cast<QWidget*>(cell->labelView())
                                       : static_cast<QWidget*>(cell->titleTextField());
                const QRect area(content->mapTo(cell.get(), QPoint()), content->size());
                int brightest = 0;
                for (int y = area.top(); y <= area.bottom(); ++y) {
                    for (int x = area.left(); x <= area.right(); ++x) {
                        brightest = std::max(brightest, qGray(image.pixel(x, y)));
                    }
                }
                EXPECT_GE(brightest, 250) << where << ": the content is drawn in white";
            }
        }
    }
    defaults.removeObject(KRThemeManager::interfaceStyleKey);
}

// One move request as the pane received it. For a move inside a strip itemId is null and the two
// indexes say everything; from the other strip it names the item.
struct Move {
    KRMenuItemSettingsView* view;
    QString itemId;
    qsizetype from;
    qsizetype to;
    bool isLocal;
};

// Stands in for the pane: it records requests in the order they come and replies with the preset
// answer, but changes no list. What an editor shows after a drop is therefore the editor's own
// doing.
class RecordingPane : public KRMenuItemSettingsViewDelegate {
public:
    void menuBarItemsViewItemRightButtonTapped(KRMenuItemSettingsView* view,
                                               const KRMenuItem& item) override {
        taps.push_back({view, item.identifier()});
    }
    bool menuBarItemsViewShouldMoveItemId(KRMenuItemSettingsView* view, const QString& itemId,
                                          qsizetype fromIndex, qsizetype toIndex,
                                          bool isLocal) override {
        moves.push_back({view, itemId, fromIndex, toIndex, isLocal});
        return answer;
    }
    bool answer = true;
    std::vector<Move> moves;
    std::vector<std::pair<KRMenuItemSettingsView*, QString>> taps;
};

// The number in each identifier is the item's starting index, so a changed order can be read from
// the identifiers.
QList<KRMenuItem> fiveItems() {
    QList<KRMenuItem> items;
    for (int i = 0; i < 5; ++i) {
        items.append(KRMenuItem(QStringLiteral("item%1").arg(i), KRMenuItemTypeText, 0,
                                QStringLiteral("Item %1").arg(i), {}, {}));
    }
    return items;
}

// The two editors of one pane, with five items in the menu bar and one beside it.
class KRMenuItemSettingsViewTest : public testing::Test {
protected:
    void SetUp() override {
        active->setIsActive(true);
        active->setItems(fiveItems());
        // An icon item without a title, so the same fixture also shows how a cell looks that has
        // no text.
        inactive->setItems(
            {KRMenuItem(QStringLiteral("spare"), KRMenuItemTypeIcon, 0, {}, {}, {})});
        for (KRMenuItemSettingsView* editor : {active.get(), inactive.get()}) {
            // Sharing one delegate is what makes the two editors belong together: a drop from an
            // editor with another delegate is refused.
            editor->setDelegate(pane);
            editor->resize(400, 80);
            editor->setAttribute(Qt::WA_DontShowOnScreen);
            editor->show();
            // Comes last because the tests need cells that match the items and the size set above.
            editor->updateUI();
        }
    }

    // The plain text of a drag of the item.
    const QMimeData& dragOf(const QString& identifier) {
        // There is one data object for the fixture, so the next call overwrites the text of the
        // drag returned before.
        data.setText(identifier);
        return data;
    }

    QMimeData data;

    std::shared_ptr<RecordingPane> pane = std::make_shared<RecordingPane>();
    std::unique_ptr<KRMenuItemSettingsView> active = KRTwoPhase::make<KRMenuItemSettingsView>();
    std::unique_ptr<KRMenuItemSettingsView> inactive = KRTwoPhase::make<KRMenuItemSettingsView>();
};

TEST_F(KRMenuItemSettingsViewTest, DropsAskThePaneWithTheDestinationRule) {
    // The drop index counts places in the list before the move, the destination in the list after
    // it. Taking the item out shifts later places down by one: from 0 dropped at 3 ends at 2.
    // Dropping at 5 from 4 leaves it at 4, and moving towards the front, 2 to 0, needs no
    // correction.
    struct Case {
        qsizetype source;
        qsizetype drop;
        qsizetype destination;
    };
    // The third item to the first place; the first to just before the fourth.
    for (const Case& c : {Case{2, 0, 0}, Case{0, 3, 2}, Case{4, 5, 4}}) {
        pane->moves.clear();
        KRCollectionView& view = *active->collectionView();
        const QString dragged = active->items().at(c.source).identifier();
        // Starting the session records the source index, which marks the coming drop as a local
        // move. The end of the session clears it again.
        active->draggingSessionWillBegin(view, c.source);
        ASSERT_EQ(active->draggingIndexPath(), c.source);
        EXPECT_TRUE(active->acceptDrop(dragOf(dragged), &view, c.drop));
        ASSERT_EQ(pane->moves.size(), 1u);
        const Move& move = pane->moves.front();
        EXPECT_EQ(move.view, active.get());
        EXPECT_TRUE(move.itemId.isNull());
        EXPECT_EQ(move.from, c.source);
        EXPECT_EQ(move.to, c.destination);
        EXPECT_TRUE(move.isLocal);
        // The editor shows the move at once.
        EXPECT_EQ(active->items().at(c.destination).identifier(), dragged);
        EXPECT_EQ(active->cellAtIndex(c.destination)->item().identifier(), dragged);
        active->draggingSessionEnded(view);
        EXPECT_FALSE(active->draggingIndexPath());
        // The editor has reordered its own list, so the starting order is put back before the next
        // case.
        active->setItems(fiveItems());
        active->updateUI();
    }
}

TEST_F(KRMenuItemSettingsViewTest, ACrossDropCarriesTheIdentifierAndTheDropIndex) {
    KRCollectionView& source = *inactive->collectionView();
    inactive->draggingSessionWillBegin(source, 0);
    EXPECT_TRUE(active->acceptDrop(dragOf(QStringLiteral("spare")), &source, 5));
    inactive->draggingSessionEnded(source);
    ASSERT_EQ(pane->moves.size(), 1u);
    const Move& move = pane->moves.front();
    EXPECT_EQ(move.view, active.get());
    EXPECT_EQ(move.itemId, QStringLiteral("spare"));
    EXPECT_EQ(move.from, 0);
    // The drop index is passed on unchanged, since the item is not yet in this list and nothing
    // shifts. Index 5 is the place after the last of five items.
    EXPECT_EQ(move.to, 5);
    EXPECT_FALSE(move.isLocal);
    // Nothing moves until the store announces the new lists.
    EXPECT_EQ(active->items().size(), 5);

    // A refusal is the drop's result.
    pane->answer = false;
    EXPECT_FALSE(
        inactive->acceptDrop(dragOf(QStringLiteral("item1")), active->collectionView(), 0));
    // The refused drop was still put to the pane: the refusal is the pane's answer and not the
    // editor's own decision.
    EXPECT_EQ(pane->moves.size(), 2u);
}

TEST_F(KRMenuItemSettingsViewTest, DropsFromAnythingButThePanesEditorsAreRefused) {
    auto stranger = KRTwoPhase::make<KRMenuItemSettingsView>();
    stranger->setDelegate(std::make_shared<RecordingPane>());
    QWidget other;
    // Qt gives a null source for a drag that comes from another program. The other two are a plain
    // widget and the strip of an editor that has a different pane.
    for (QObject* source : {static_cast<QObject*>(nullptr), static_cast<QObject*>(&other),
                            static_cast<QObject*>(stranger->collectionView())}) {
        EXPECT_FALSE(active->validateDrop(*active->collectionView(), dragOf("item1"), source));
        // acceptDrop makes the source check itself and does not rely on validateDrop having been
        // called.
        EXPECT_FALSE(active->acceptDrop(dragOf(QStringLiteral("item1")), source, 0));
    }
    EXPECT_TRUE(pane->moves.empty());
    EXPECT_TRUE(active->validateDrop(*active->collectionView(), dragOf("spare"),
                                     inactive->collectionView()));
    // The source is right here, but without text there is no identifier to move.
    EXPECT_FALSE(
        active->validateDrop(*active->collectionView(), QMimeData(), inactive->collectionView()));

    // Without a pane nothing is taken.
    active->setDelegate(nullptr);
    EXPECT_FALSE(
        active->acceptDrop(dragOf(QStringLiteral("spare")), inactive->collectionView(), 0));
}

TEST_F(KRMenuItemSettingsViewTest, TheDraggedItemFadesUntilTheDragEnds) {
    KRCollectionView& view = *active->collectionView();
    // A cell without an effect counts as fully opaque, so the same test works before, during and
    // after the fade.
    const auto opacity = [&](qsizetype index) {
        auto* effect =
            qobject_cast<QGraphicsOpacityEffect*>(active->cellAtIndex(index)->graphicsEffect());
        return effect ? effect->opacity() : 1.0;
    };
    active->draggingSessionWillBegin(view, 1);
    // Waits, because the opacity need not have reached its final value when the call returns.
    ASSERT_TRUE(krWaitUntil([&] { return opacity(1) == 0.5; }));
    EXPECT_EQ(opacity(0), 1.0);
    active->draggingSessionEnded(view);
    ASSERT_TRUE(krWaitUntil([&] { return opacity(1) == 1.0; }));
}

TEST_F(KRMenuItemSettingsViewTest, TheItemButtonGoesToThePaneAndEachEditorSaysWhatItHolds) {
    ASSERT_EQ(active->collectionView()->numberOfItems(), 5);
    active->cellAtIndex(3)->rightButton()->click();
    inactive->cellAtIndex(0)->rightButton()->click();
    ASSERT_EQ(pane->taps.size(), 2u);
    EXPECT_EQ(pane->taps[0], std::make_pair(active.get(), QStringLiteral("item3")));
    EXPECT_EQ(pane->taps[1], std::make_pair(inactive.get(), QStringLiteral("spare")));
    EXPECT_TRUE(active->cellAtIndex(0)->isActive());
    EXPECT_FALSE(inactive->cellAtIndex(0)->isActive());
    // isVisibleTo asks whether the view would show if its cell were shown, so the answer does not
    // depend on the window. An icon item shows its image in place of the title.
    EXPECT_TRUE(inactive->cellAtIndex(0)->iconImageView()->isVisibleTo(inactive->cellAtIndex(0)));
    EXPECT_FALSE(inactive->cellAtIndex(0)->titleTextField()->isVisibleTo(inactive->cellAtIndex(0)));
    EXPECT_EQ(active->typeField()->text(), QStringLiteral("Shown in the menu bar"));
    EXPECT_EQ(inactive->typeField()->text(), QStringLiteral("Drag items here to hide them"));
    // Items are packed to the left in lines.
    EXPECT_EQ(active->cellAtIndex(0)->geometry().left(), 2);
    // QRect::right() is the last pixel inside, left + width - 1. With left 2 and width 50 it is
    // 51, and adding 3 gives 54: one to step past the edge and two for the spacing.
    EXPECT_EQ(active->cellAtIndex(1)->geometry().left(),
              active->cellAtIndex(0)->geometry().right() + 3);
}

} // namespace
