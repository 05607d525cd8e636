/*
 * Pins down the values that a new graph layout, plot and point start with, how points compare, and
 * how a marker view reacts to selection. The default objects are const and are read field by
 * field, so a changed default shows up as one failing line. The last test builds real widgets,
 * which Qt allows only once an application object exists.
 */
#include "app/charts/GXGraphLayout.h"
#include "app/charts/GXGraphPlot.h"
#include "app/charts/GXGraphPoint.h"
#include "app/charts/GXGraphPointView.h"

#include <gtest/gtest.h>

namespace {

// Equal red, green and blue give a neutral tone from 0 (black) to 1 (white); 2.0 / 3 is 170 on the
// 0 to 255 scale.
QColor gray(double white, double alpha = 1) {
    return QColor::fromRgbF(white, white, white, alpha);
}

} // namespace

TEST(GXGraphModel, NewLayoutPlotAndPointHaveTheirDefaults) {
    const GXGraphLayout layout;
    EXPECT_FALSE(layout.startPlotFromZero);
    EXPECT_TRUE(layout.drawMovement);
    EXPECT_FALSE(layout.xAxisGridHidden);
    EXPECT_TRUE(layout.xAxisGridDashLine);
    EXPECT_TRUE(layout.showXAxisValues);
    EXPECT_TRUE(layout.showYAxisValues);
    EXPECT_FALSE(layout.xAxisZeroHidden);
    EXPECT_FALSE(layout.xAxisZeroDashLine);
    EXPECT_FALSE(layout.yAxisZeroHidden);
    EXPECT_FALSE(layout.yAxisZeroDashLine);
    EXPECT_FALSE(layout.yAxisGridHidden);
    EXPECT_TRUE(layout.yAxisGridDashLine);
    EXPECT_EQ(layout.xAxisIntervalInPx, 60);
    EXPECT_EQ(layout.xAxisMargin, 0);
    EXPECT_EQ(layout.xAxisLinesWidth, 0.5);
    EXPECT_EQ(layout.xAxisLinesStrokeColor, gray(2.0 / 3));
    EXPECT_EQ(layout.xAxisLabelHeight, 40);
    EXPECT_EQ(layout.xAxisLabelFont.pixelSize(), 12);
    EXPECT_EQ(layout.xAxisLabelColor, gray(1.0 / 3));
    EXPECT_EQ(layout.yAxisSegmentCount, 3u);
    EXPECT_EQ(layout.yAxisLinesWidth, 0.5);
    EXPECT_EQ(layout.yAxisLabelWidth, 40);
    EXPECT_EQ(layout.yAxisLabelFont.pixelSize(), 12);
    EXPECT_EQ(layout.yAxisUnitLabelFont.pixelSize(), 10);
    EXPECT_EQ(layout.titleLabelHeight, 25);
    EXPECT_EQ(layout.titleLabelFont.pixelSize(), 14);
    EXPECT_EQ(layout.movementLineWidth, 2);
    EXPECT_EQ(layout.movementLineColor, gray(2.0 / 3));
    EXPECT_EQ(layout.movementDotColor, QColor(Qt::red));

    const GXGraphPlot plot;
    EXPECT_FALSE(plot.strokeCircleAroundGraphPoint);
    EXPECT_TRUE(plot.fillCircleAroundGraphPoint);
    EXPECT_FALSE(plot.curveLine);
    EXPECT_TRUE(plot.graphPoints.empty());
    EXPECT_EQ(plot.fillColor, gray(2.0 / 3, 0.5));
    // Only the alpha is checked: the stroke starts fully transparent, whatever its colour channels
    // hold.
    EXPECT_EQ(plot.strokeColor.alpha(), 0);
    EXPECT_EQ(plot.lineWidth, 2);
    EXPECT_EQ(plot.graphPointSize, 10);
    EXPECT_EQ(plot.graphPointColor, QColor(Qt::white));
    EXPECT_EQ(plot.graphPointHighlightColor, gray(2.0 / 3, 0.5));

    const GXGraphPoint point;
    EXPECT_EQ(point.point, QPointF(0, 0));
    // isNull() is stricter than isEmpty(): an empty but non-null string would fail here.
    EXPECT_TRUE(point.title.isNull());
    EXPECT_TRUE(point.valueString.isNull());
}

// a and b differ in title and value text yet compare equal, while c shares both texts with a and
// differs by a billionth in y.
TEST(GXGraphModel, PointsAreEqualByExactCoordinatesOnly) {
    const GXGraphPoint a{QStringLiteral("a"), QStringLiteral("1"), QPointF(3, 4)};
    const GXGraphPoint b{QStringLiteral("b"), QStringLiteral("2"), QPointF(3, 4)};
    const GXGraphPoint c{QStringLiteral("a"), QStringLiteral("1"), QPointF(3, 4.000000001)};
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
}

TEST(GXGraphModel, MarkerViewIsRoundWithAHiddenInnerDotUntilSelected) {
    QWidget parent;
    parent.resize(100, 100);
    GXGraphPointView marker(QRectF(10, 20, 10, 10), GXGraphPoint{}, Qt::white, Qt::gray, &parent);
    EXPECT_EQ(marker.cornerRadius(), 5);
    // The 10 wide marker is inset by 2 on each side, leaving 6, and half of that is the inner
    // radius of 3.
    EXPECT_EQ(marker.innerFrame(), QRectF(2, 2, 6, 6));
    EXPECT_EQ(marker.innerCornerRadius(), 3);
    EXPECT_EQ(marker.geometry(), QRect(10, 20, 10, 10));
    // The parent is never shown, so isVisible() would be false in both states; isHidden() follows
    // the inner view's own show and hide state.
    EXPECT_TRUE(marker.innerView()->isHidden());
    marker.setIsSelected(true);
    EXPECT_FALSE(marker.innerView()->isHidden());
    marker.setIsSelected(false);
    EXPECT_TRUE(marker.innerView()->isHidden());
    EXPECT_FALSE(marker.isSelected());
}
