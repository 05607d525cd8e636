/*
 * Checks the ring's size, the order and angles of its segments, and the percentage text in its
 * centre, all through static functions that need no widget.
 */
#include "app/charts/KRPieChartView.h"

#include <gtest/gtest.h>

#include <numbers>

TEST(KRPieChartView, RingTouchesTheShorterSide) {
    const auto ring = KRPieChartView::ringGeometry(QSizeF(100, 80), false, 11);
    EXPECT_EQ(ring.centre, QPointF(50, 40));
    // The radius runs to the middle of the stroke: (80 - 11) / 2 = 34.5, so the outer edge reaches
    // 40. The filled form strokes 40 wide at radius 20 and so covers everything from the centre
    // out.
    EXPECT_EQ(ring.radius, 34.5);
    EXPECT_EQ(ring.lineWidth, 11);
    const auto disc = KRPieChartView::ringGeometry(QSizeF(100, 80), true, 11);
    EXPECT_EQ(disc.lineWidth, 40);
    EXPECT_EQ(disc.radius, 20);
}

TEST(KRPieChartView, LargerSegmentsAreDrawnFirstFromTwelveOClockClockwise) {
    const auto sorted = KRPieChartView::sortedSegments(
        {{0.1, Qt::red}, {0.3, Qt::blue}, {0.1, Qt::green}, {0.2, Qt::black}});
    ASSERT_EQ(sorted.size(), 4u);
    EXPECT_EQ(sorted[0].color, QColor(Qt::blue));
    EXPECT_EQ(sorted[1].color, QColor(Qt::black));
    // Equal values keep their order.
    EXPECT_EQ(sorted[2].color, QColor(Qt::red));
    EXPECT_EQ(sorted[3].color, QColor(Qt::green));

    const double degree = std::numbers::pi / 180;
    const auto blue = KRPieChartView::arc({0.3, Qt::blue});
    EXPECT_DOUBLE_EQ(blue.startAngle, 90 * degree);
    // Clockwise means falling angles, and 0.3 of 360 degrees is 108.
    EXPECT_DOUBLE_EQ(blue.startAngle - blue.endAngle, 108 * degree);
    const auto red = KRPieChartView::arc({0.1, Qt::red});
    EXPECT_DOUBLE_EQ(red.startAngle - red.endAngle, 36 * degree);
}

TEST(KRPieChartView, ValueTextIsTheRoundedPercentage) {
    EXPECT_EQ(KRPieChartView::valueText(0.374, true), QStringLiteral("37%"));
    EXPECT_EQ(KRPieChartView::valueText(1.0, true), QStringLiteral("100%"));
    EXPECT_TRUE(KRPieChartView::valueText(std::nullopt, true).isNull());
    EXPECT_TRUE(KRPieChartView::valueText(0.5, false).isNull());
    // Centred on (50, 40): 50 - 30 / 2 = 35, and 40 - 18 / 2 = 31.
    EXPECT_EQ(KRPieChartView::valueTextFrame(QSizeF(100, 80), 30), QRectF(35, 31, 30, 18));
}
