#include "app/charts/KRBarChartView.h"

#include <QtGui/QEnterEvent>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>
#include <gtest/gtest.h>

namespace {

std::vector<KRBarValue> valuesOf(std::initializer_list<double> values) {
    std::vector<KRBarValue> result;
    for (double v : values) {
        result.emplace_back(v, Qt::green);
    }
    return result;
}

} // namespace

TEST(KRBarChartView, BarsShareTheWidthWithTwoPointGaps) {
    const auto bars = KRBarChartView::bars(QSizeF(200, 116), valuesOf({0, 0, 0, 0, 0, 0, 0, 0.5}));
    ASSERT_EQ(bars.size(), 8u);
    for (std::size_t i = 0; i < bars.size(); ++i) {
        // Each bar gets 200 / 8 = 25 pixels, of which the last 2 are the gap.
        EXPECT_EQ(bars[i].background, QRectF(25.0 * i, 0, 23, 116)) << i;
    }
    const auto& cells = bars[7].cells;
    ASSERT_EQ(cells.size(), 16u);
    // The height loses 2 at each end and 15 gaps of 1 between the cells: (116 - 4 - 15) / 16 =
    // 6.0625.
    EXPECT_EQ(KRBarChartView::cellHeight(116), 6.0625);
    EXPECT_EQ(cells[0].rect, QRectF(175 + 2, 2, 19, 6.0625));
    EXPECT_DOUBLE_EQ(cells[15].rect.bottom(), 116 - 2);
    EXPECT_TRUE(cells[7].lit);
    EXPECT_FALSE(cells[8].lit);

    EXPECT_TRUE(KRBarChartView::bars(QSizeF(200, 116), {}).empty());
    // Too narrow for eight bars and their gaps: nothing rather than negative widths.
    EXPECT_TRUE(KRBarChartView::bars(QSizeF(16, 116), valuesOf({1, 1, 1, 1, 1, 1, 1, 1})).empty());
}

TEST(KRBarChartView, LowChartsDrawOneSolidBarUnlessEmpty) {
    const auto half = KRBarChartView::bars(QSizeF(40, 20), valuesOf({0.5}));
    ASSERT_TRUE(half[0].solid);
    // The bar is 40 - 2 = 38 wide and inset by 2 on each side, giving 34. Its height is half of
    // the 18 left between margins of 1.
    EXPECT_EQ(*half[0].solid, QRectF(2, 1, 34, 9));
    EXPECT_TRUE(half[0].cells.empty());
    const auto empty = KRBarChartView::bars(QSizeF(40, 20), valuesOf({0}));
    EXPECT_FALSE(empty[0].solid);
    ASSERT_EQ(empty[0].cells.size(), 16u);
    EXPECT_FALSE(empty[0].cells[0].lit);
}

TEST(KRBarChartView, LitCellsRoundHalfAwayFromZero) {
    const struct {
        double value;
        // The value times 16, rounded: 0.47 gives 7.52 and so 8. 0.53125 gives exactly 8.5 and so
        // 9, where rounding half to even would give 8.
        int lit;
    } cases[] = {{0.5, 8}, {0.47, 8}, {0.03, 0}, {0.97, 16}, {1.0, 16}, {0, 0}, {0.53125, 9}};
    for (const auto& c : cases) {
        EXPECT_EQ(KRBarChartView::litCellCount(c.value), c.lit) << c.value;
    }
}

TEST(KRBarChartView, ReadoutTruncatesWithoutLosingAPercentToRounding) {
    const struct {
        double value;
        const char* text;
    } cases[] = {{0.29, "29%"}, {0.57, "57%"}, {0.999, "99%"}, {0.5, "50%"},
                 {1.0, "100%"}, {0, "0%"},     {0.0049, "0%"}};
    for (const auto& c : cases) {
        EXPECT_EQ(KRBarChartView::readoutText(c.value), QLatin1String(c.text)) << c.value;
    }
}

TEST(KRBarChartView, ReadoutBelongsToTheBarUnderThePointer) {
    const auto bars = KRBarChartView::bars(QSizeF(200, 116), valuesOf({0.1, 0.2, 0.3}));
    // Three bars share 200, so the second starts at about 66.7 and holds x = 70.
    EXPECT_EQ(KRBarChartView::barAtPoint(bars, QPointF(70, 50)), 1u);
    // In the gap between the first two bars.
    EXPECT_FALSE(KRBarChartView::barAtPoint(bars, QPointF(bars[0].background.right() + 1, 50)));
    // In a rounded-off corner.
    EXPECT_FALSE(KRBarChartView::barAtPoint(bars, QPointF(0.2, 0.2)));
    EXPECT_EQ(KRBarChartView::barAtPoint(bars, QPointF(1, 50)), 0u);
}

TEST(KRBarChartView, ReadoutStaysInsideTheChart) {
    const QSizeF text(40, 16);
    struct Case {
        QSizeF chart;
        QPointF cursor;
        QRectF frame;
    };
    for (const Case& c : {
             // Up and right of the pointer where there is room, 2 around the text.
             Case{{200, 116}, {50, 40}, {54, 44, 44, 20}},
             // A compact chart: moved down to the top edge.
             Case{{160, 24}, {48, 10}, {52, 4, 44, 20}},
             // Near the right edge: left of the pointer.
             Case{{160, 24}, {150, 10}, {102, 4, 44, 20}},
             // Lower than the read-out: from the bottom edge.
             Case{{30, 10}, {20, 5}, {0, 0, 44, 20}},
         }) {
        EXPECT_EQ(KRBarChartView::readoutFrame(c.chart, c.cursor, text), c.frame)
            << c.chart.width() << "x" << c.chart.height();
    }
}

TEST(KRBarChartView, ValueWithoutColourUsesTheAccentColour) {
    EXPECT_EQ(KRBarValue(0.5).color, QColor(0, 122, 255));
    EXPECT_EQ(KRBarValue(0.5, Qt::red).color, QColor(Qt::red));
}

TEST(KRBarChartView, PointerEventsTrackTheCursorBottomUp) {
    KRBarChartView view;
    view.resize(200, 116);
    view.setValues(valuesOf({0.25, 0.75}));
    QEnterEvent enter(QPointF(10, 16), QPointF(10, 16), QPointF(10, 16));
    QApplication::sendEvent(&view, &enter);
    EXPECT_TRUE(view.cursorActive());
    // The y is flipped against the view height: 116 - 16 = 100.
    EXPECT_EQ(view.cursor(), QPointF(10, 100));
    QMouseEvent move(QEvent::MouseMove, QPointF(150, 100), QPointF(150, 100), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&view, &move);
    EXPECT_EQ(view.cursor(), QPointF(150, 16));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&view, &leave);
    EXPECT_FALSE(view.cursorActive());
}
