/*
 * Checks the chart's arithmetic without a widget: frames, scale, axis layers, labels, series
 * paths, nearest point and hover box. The tests follow the order the code is used in: frames()
 * divides the view, its content size goes into scale(), and the scale then maps data to pixels for
 * the layers, labels and series. Coordinates run bottom-up, so y 0 is the lower edge and a title
 * sits at the highest y. Expected values are mostly written as sums, so that the margins, half
 * line widths and paddings they consist of stay visible.
 */
#include "app/charts/GXLineGraphGeometry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using Geometry = GXLineGraphGeometry;
using Kind = GXPath::Kind;

namespace {

// The scale of a 560 by 238 plot area over eleven x values 0..10 and y 0..100.
Geometry::Scale defaultScale(const GXGraphLayout& layout = GXGraphLayout()) {
    // With three segments this gives 560 / 10 = 56 pixels per x value and 237.5 / 3 pixels per y
    // segment, the numbers that the expectations below are built from.
    Geometry::ScaleInput input;
    input.contentSize = QSizeF(560, 238);
    input.xAxisValueCount = 11;
    input.yAxisMaxValue = 100;
    return Geometry::scale(input, layout);
}

// A scale whose pixels equal the data units (no line width offsets).
Geometry::Scale identityScale() {
    // Built by hand and not by scale(), so valid has to be set here; path and label tests can then
    // state pixel positions directly as data values.
    Geometry::Scale scale;
    scale.valid = true;
    scale.xAxisIntervalInPx = 1;
    scale.yAxisInterval = 1;
    scale.yAxisIntervalInPx = 1;
    return scale;
}

GXGraphPlot plotOf(std::initializer_list<QPointF> points) {
    GXGraphPlot plot;
    for (const QPointF& p : points) {
        plot.graphPoints.push_back(GXGraphPoint{QString(), QString(), p});
    }
    return plot;
}

// Returns a pointer into the caller's vector, or null when no layer has the name. The pointer is
// good only until that vector is assigned again.
const GXShapeLayer* findLayer(const std::vector<GXShapeLayer>& layers, const char* name) {
    const auto it = std::find_if(layers.begin(), layers.end(), [name](const GXShapeLayer& l) {
        return l.name == QLatin1String(name);
    });
    return it == layers.end() ? nullptr : &*it;
}

} // namespace

TEST(GXLineGraphGeometry, FramesLeaveRoomForLabelsTitleAndUnit) {
    const GXGraphLayout layout;
    const auto plain = Geometry::frames(QSizeF(600, 300), layout, false, false, 12);
    // The label column takes 40 on the left and the x labels 40 at the bottom, which leaves 600 -
    // 40 = 560 by 300 - 40 = 260.
    EXPECT_EQ(plain.content, QRectF(40, 40, 560, 260));
    EXPECT_EQ(plain.title.height(), 0);
    EXPECT_EQ(plain.xLabels, QRectF(40, 0, 560, 40));
    EXPECT_EQ(plain.yLabels, QRectF(0, 0, 40, 300));

    const auto withUnit = Geometry::frames(QSizeF(600, 300), layout, false, true, 12);
    // The unit label takes the top 22 pixels, from 278 to 300, and the plot loses the same height:
    // 260 - 22 = 238.
    EXPECT_EQ(withUnit.unitLabel, QRectF(40, 278, 80, 22));
    EXPECT_EQ(withUnit.content, QRectF(40, 40, 560, 238));

    GXGraphLayout margin;
    margin.xAxisMargin = 20;
    const auto both = Geometry::frames(QSizeF(600, 300), margin, true, true, 12);
    // The title takes the top 25 and the unit label moves below it, to 275 - 22 = 253. The content
    // keeps 253 - 40 = 213 of height, and the margin of 20 shortens only its width.
    EXPECT_EQ(both.title, QRectF(0, 275, 600, 25));
    EXPECT_EQ(both.unitLabel, QRectF(40, 253, 80, 22));
    EXPECT_EQ(both.content, QRectF(40, 40, 540, 213));
}

TEST(GXLineGraphGeometry, ScaleSplitsTheRangeIntoSegmentsAndMapsDataToPixels) {
    const auto scale = defaultScale();
    ASSERT_TRUE(scale.valid);
    EXPECT_DOUBLE_EQ(scale.xAxisIntervalInPx, 56);
    EXPECT_DOUBLE_EQ(scale.yAxisInterval, 100.0 / 3);
    // Half of the 0.5 line width is kept free at the top and at the bottom, so three segments
    // share 237.5 pixels and a line on the edge is not cut.
    EXPECT_DOUBLE_EQ(scale.yAxisIntervalInPx, (238 - 0.5) / 3);
    const auto numbers = Geometry::yAxisNumbers(scale, 3);
    // Three segments have four boundaries, with both ends of the range among them.
    ASSERT_EQ(numbers.size(), 4u);
    EXPECT_DOUBLE_EQ(numbers[1], 100.0 / 3);
    EXPECT_DOUBLE_EQ(numbers[3], 100);
    // The bottom of the range lands on the bottom edge, the top half a line below the top.
    EXPECT_DOUBLE_EQ(scale.pixel(QPointF(0, 0)).y(), 0.25);
    EXPECT_DOUBLE_EQ(scale.pixel(QPointF(0, 100)).y(), 238 - 0.25);
    EXPECT_DOUBLE_EQ(scale.pixel(QPointF(3, 0)).x(), 3 * 56 + 0.25);

    Geometry::ScaleInput dense;
    dense.contentSize = QSizeF(560, 238);
    dense.xAxisValueCount = 200;
    dense.yAxisMaxValue = 1;
    // 560 / 199 is about 2.8 pixels, so the lower bound of 5 applies; it also applies below, where
    // the content has no width at all.
    EXPECT_EQ(Geometry::scale(dense, GXGraphLayout()).xAxisIntervalInPx, 5);
    dense.contentSize = QSizeF(0, 238);
    EXPECT_EQ(Geometry::scale(dense, GXGraphLayout()).xAxisIntervalInPx, 5);
}

TEST(GXLineGraphGeometry, UndrawableDataIsRecognised) {
    struct Case {
        const char* what;
        std::size_t xValues;
        double yMin;
        double yMax;
        std::uint64_t segments;
        double height;
    };
    // Each row spoils one input of an otherwise drawable graph. A height of 0.5 is used up by the
    // line width alone, and a single x value has no interval to divide the width by.
    const Case cases[] = {
        {"no segments", 11, 0, 100, 0, 238},          {"top at zero", 11, -10, 0, 3, 238},
        {"no room for the plot", 11, 0, 100, 3, 0.5}, {"no x values", 0, 0, 100, 3, 238},
        {"a single x value", 1, 0, 100, 3, 238},      {"bottom equal to top", 11, 100, 100, 3, 238},
        {"bottom above top", 11, 150, 100, 3, 238},
    };
    for (const Case& c : cases) {
        GXGraphLayout layout;
        layout.yAxisSegmentCount = c.segments;
        Geometry::ScaleInput input;
        input.contentSize = QSizeF(560, c.height);
        input.xAxisValueCount = c.xValues;
        input.yAxisMinValue = c.yMin;
        input.yAxisMaxValue = c.yMax;
        // The row's text is streamed so that a failure names its case, since all rows share this
        // line.
        EXPECT_FALSE(Geometry::scale(input, layout).valid) << c.what;
    }
}

TEST(GXLineGraphGeometry, AutomaticMaximumIsTheHighestPointOrTheLowestFloat) {
    // The maximum is taken over all series, not only the first.
    EXPECT_EQ(Geometry::highestY({plotOf({{0, 3}, {1, 42}}), plotOf({{0, -5}})}), 42);
    // Without points the result is the lowest finite float, not 0, so any real point would be
    // higher and a negative maximum can be found too.
    EXPECT_EQ(Geometry::highestY({}), -3.4028234663852886e38);
}

TEST(GXLineGraphGeometry, AxisLinesFollowTheirSwitchesAndTheLimitLineOnlyAboveTheMinimum) {
    const GXGraphLayout layout;
    const auto scale = defaultScale();
    const Geometry::AxisEntries xs = {{0, QString()}, {5, QString()}, {10, QString()}};
    const Geometry::AxisEntries ys = {{0, QString()}, {50, QString()}, {100, QString()}};
    const QSizeF content(560, 238);

    // The last argument is the limit value. Here it equals the minimum of 0, so no limit layer is
    // expected among the names.
    auto layers = Geometry::axisLayers(scale, layout, content, xs, ys, 0, 100, 0);
    std::vector<QString> names;
    for (const auto& layer : layers) {
        names.push_back(layer.name);
    }
    // Compares the order as well as the names, so reordering the layers fails here.
    EXPECT_EQ(names, (std::vector<QString>{"xAxisZeroLayer", "xAxisGridLayer", "yAxisZeroLayer",
                                           "yAxisGridLayer"}));
    const GXShapeLayer* grid = findLayer(layers, "xAxisGridLayer");
    EXPECT_TRUE(grid->dashed);
    // Three y values give a move and a line each. Elements 2 and 3 are the line at y 50, which
    // runs the full width at pixel 0.25 + 118.75 = 119.
    ASSERT_EQ(grid->path.elements().size(), 6u);
    EXPECT_EQ(grid->path.elements()[2].point, QPointF(0, scale.pixel(QPointF(0, 50)).y()));
    EXPECT_EQ(grid->path.elements()[3].point, QPointF(560, scale.pixel(QPointF(0, 50)).y()));
    // The vertical grid: the left edge, then one line per x value.
    const GXShapeLayer* yGrid = findLayer(layers, "yAxisGridLayer");
    // Four lines of two elements: the left edge, then x 0, 5 and 10. Element 5 is therefore the
    // upper end of the line at x 5.
    ASSERT_EQ(yGrid->path.elements().size(), 8u);
    EXPECT_EQ(yGrid->path.elements()[0].point, QPointF(0.25, 0));
    EXPECT_EQ(yGrid->path.elements()[5].point, QPointF(5 * 56 + 0.25, 238));
    const GXShapeLayer* borders = findLayer(layers, "yAxisZeroLayer");
    EXPECT_FALSE(borders->dashed);
    // Element 2 starts the second border, the right one, moved in by half a line width like the
    // left one.
    EXPECT_EQ(borders->path.elements()[2].point, QPointF(560 - 0.25, 0));

    // The assignment ends the life of the layers that grid, yGrid and borders point to, so their
    // checks have to come before it.
    layers = Geometry::axisLayers(scale, layout, content, xs, ys, 0, 100, 0);
    EXPECT_EQ(findLayer(layers, "xAxisLimitLineLayer"), nullptr);
    layers = Geometry::axisLayers(scale, layout, content, xs, ys, 0, 100, 80);
    const GXShapeLayer* limit = findLayer(layers, "xAxisLimitLineLayer");
    ASSERT_NE(limit, nullptr);
    EXPECT_EQ(limit->strokeColor, QColor(Qt::red));
    EXPECT_EQ(limit->path.elements()[0].point.y(), scale.pixel(QPointF(0, 80)).y());

    GXGraphLayout hidden;
    hidden.xAxisZeroHidden = hidden.xAxisGridHidden = true;
    hidden.yAxisZeroHidden = hidden.yAxisGridHidden = true;
    EXPECT_TRUE(Geometry::axisLayers(scale, hidden, content, xs, ys, 0, 100, 0).empty());
}

TEST(GXLineGraphGeometry, XLabelsAreSkippedFarLeftAndSizedBetweenIntervalAndCap) {
    GXGraphLayout layout;
    // The label width is taken from the layout's interval, not from the scale's, which is 1 here;
    // the 56 in the expected frame shows it.
    layout.xAxisIntervalInPx = 56;
    auto scale = identityScale();
    const auto frames = Geometry::frames(QSizeF(600, 300), layout, false, false, 12);
    const auto measure = [](const QString& text) { return QSizeF(text.size() * 10.0, 15); };
    // Pixel x = value; a label 56 wide is drawn down to -11.2.
    const Geometry::AxisEntries entries = {{-12, QStringLiteral("a")},
                                           {-10, QStringLiteral("b")},
                                           {100, QString(30, QLatin1Char('w'))},
                                           {200, QString()}};
    const auto labels = Geometry::xAxisLabels(scale, layout, frames, entries, measure);
    ASSERT_EQ(labels.size(), 3u);
    EXPECT_EQ(labels[0].text, QStringLiteral("b"));
    // The text is only 10 wide, so the interval of 56 sets the width. The centre is at 40 - 10 =
    // 30, which puts the left edge at 2, and the height of 15 is centred in the band of 40.
    EXPECT_EQ(labels[0].frame, QRectF(40 - 10 - 28, 20 - 7.5, 56, 15));
    // 300 wide text is capped at 150.
    EXPECT_EQ(labels[1].frame.width(), 150);
    EXPECT_EQ(labels[1].frame.x(), 40 + 100 - 75);
    EXPECT_TRUE(labels[2].text.isEmpty());
    // The entry went in with a null string and comes out empty but not null, so the label is kept
    // and only its text is blank.
    EXPECT_FALSE(labels[2].text.isNull());
}

TEST(GXLineGraphGeometry, XLabelsStayInsideTheView) {
    const auto measure = [](const QString& text) { return QSizeF(text.size() * 8.0, 15); };
    struct Case {
        QSizeF view;
        double margin;
        int count;
    };
    // Labels as wide as their interval, wider than it, and a right margin narrower than half a
    // label.
    for (const Case& c : {Case{{600, 300}, 0, 7}, Case{{520, 260}, 0, 9}, Case{{300, 200}, 0, 13},
                          Case{{480, 220}, 20, 6}}) {
        GXGraphLayout layout;
        layout.xAxisMargin = c.margin;
        const auto frames = Geometry::frames(c.view, layout, false, false, 12);
        Geometry::ScaleInput input;
        input.contentSize = frames.content.size();
        input.xAxisValueCount = std::size_t(c.count);
        input.yAxisMaxValue = 100;
        const auto scale = Geometry::scale(input, layout);
        // scale() does not write the interval into the layout, so it is copied by hand before the
        // labels are sized from it.
        layout.xAxisIntervalInPx = scale.xAxisIntervalInPx;
        Geometry::AxisEntries entries;
        for (int i = 0; i < c.count; ++i) {
            entries.append({double(i), QStringLiteral("%1:00").arg(10 + i)});
        }
        const auto labels = Geometry::xAxisLabels(scale, layout, frames, entries, measure);
        ASSERT_EQ(labels.size(), std::size_t(c.count));
        const QRectF view(QPointF(), c.view);
        for (std::size_t i = 0; i < labels.size(); ++i) {
            EXPECT_TRUE(view.contains(labels[i].frame)) << c.view.width() << " " << i;
            // Still as wide as the text, and under its value where it fits.
            EXPECT_GE(labels[i].frame.width(), 40);
        }
        // A label that fits keeps its place: the middle one is centred on its value.
        const std::size_t middle = labels.size() / 2;
        EXPECT_DOUBLE_EQ(labels[middle].frame.center().x(),
                         frames.content.x() + scale.pixel(QPointF(double(middle), 0)).x());
        // The last value lies near the plot's right edge, and half its label would pass the view's
        // edge. In the fourth case it would end at about 502 of 480, so the label is pushed back
        // to end exactly at 480.
        EXPECT_DOUBLE_EQ(labels.back().frame.right(), c.view.width());
    }
}

TEST(GXLineGraphGeometry, YLabelsAreCentredOnTheirValueInTheLabelColumn) {
    const GXGraphLayout layout;
    const auto scale = defaultScale();
    // A height of 278 less the 40 for the x labels gives a content height of 238, the one
    // defaultScale() was made for.
    const auto frames = Geometry::frames(QSizeF(600, 278), layout, false, false, 12);
    const Geometry::AxisEntries ys = {{0, QStringLiteral("0")}, {100, QStringLiteral("100")}};
    const auto labels = Geometry::yAxisLabels(scale, layout, frames, ys, 14);
    ASSERT_EQ(labels.size(), 2u);
    // The pixel 0.25 is moved up by the plot's 40, down by half the label height of 7 and up by 1.
    // The width of 35 leaves 5 pixels between text and plot.
    EXPECT_EQ(labels[0].frame, QRectF(0, 40 + 0.25 - 7 + 1, 35, 14));
    EXPECT_DOUBLE_EQ(labels[1].frame.y(), 40 + 237.75 - 7 + 1);
    EXPECT_EQ(labels[1].text, QStringLiteral("100"));
}

TEST(GXLineGraphGeometry, CurvedSeriesHasFlatTangentsAtItsPoints) {
    GXGraphPlot plot = plotOf({{0, 0}, {100, 50}});
    plot.curveLine = true;
    // Size 0 leaves out the marker shapes, which would otherwise add elements to both paths and
    // shift the indexes below.
    plot.graphPointSize = 0;
    const auto series = Geometry::series(plot, identityScale());
    const auto& line = series.line.path.elements();
    // Move to the first point, two empty curves at it, then the S to the second point.
    ASSERT_EQ(line.size(), 5u);
    EXPECT_EQ(line[0].kind, Kind::Move);
    // The S is two quadratic curves that meet halfway, at (50, 25). Each control point has the y
    // of the data point on its side, 0 at x 25 and 50 at x 75, which makes the curve level at both
    // points.
    EXPECT_EQ(line[3], (GXPath::Element{Kind::Quad, QPointF(50, 25), QPointF(25, 0), {}}));
    EXPECT_EQ(line[4], (GXPath::Element{Kind::Quad, QPointF(100, 50), QPointF(75, 50), {}}));
    const auto& fill = series.fill.path.elements();
    EXPECT_EQ(fill[0], (GXPath::Element{Kind::Move, QPointF(0, 0), {}, {}}));
    EXPECT_EQ(fill[3].control, QPointF(25, 0));
    EXPECT_EQ(fill.back().kind, Kind::Close);
}

TEST(GXLineGraphGeometry, StraightSeriesFillReachesTheBottomEdge) {
    GXGraphPlot plot = plotOf({{10, 20}, {30, 40}, {50, 10}});
    plot.graphPointSize = 0;
    const auto fill = Geometry::series(plot, identityScale()).fill.path.elements();
    std::vector<QPointF> points;
    for (const auto& e : fill) {
        points.push_back(e.point);
    }
    ASSERT_EQ(fill.size(), 7u);
    // The outline rises from the bottom edge under the first point, follows the data, drops under
    // the last point and returns. The final (0, 0) is no corner but the unused point of the Close
    // element.
    EXPECT_EQ(points, (std::vector<QPointF>{
                          {10, 0}, {10, 20}, {30, 40}, {50, 10}, {50, 0}, {10, 0}, {0, 0}}));
    EXPECT_EQ(fill.back().kind, Kind::Close);

    // One point: a vertical rise with no area.
    GXGraphPlot one = plotOf({{10, 20}});
    one.graphPointSize = 0;
    const auto single = Geometry::series(one, identityScale()).fill.path.elements();
    ASSERT_EQ(single.size(), 2u);
    EXPECT_EQ(single[1], (GXPath::Element{Kind::Line, QPointF(10, 20), {}, {}}));
}

TEST(GXLineGraphGeometry, MarkersAddDiscsAndCirclesOfTheirSize) {
    GXGraphPlot plot = plotOf({{10, 20}, {30, 40}});
    plot.strokeCircleAroundGraphPoint = true;
    const auto series = Geometry::series(plot, identityScale());
    ASSERT_EQ(series.markers.size(), 2u);
    // The marker of size 10 is centred on its point: (10, 20) less 5 each way.
    EXPECT_EQ(series.markers[0], QRectF(5, 15, 10, 10));
    const auto countEllipses = [](const GXPath& path, double diameter) {
        return std::count_if(path.elements().begin(), path.elements().end(), [&](const auto& e) {
            return e.kind == Kind::Ellipse && e.rect.width() == diameter;
        });
    };
    EXPECT_EQ(countEllipses(series.fill.path, 14), 2);
    EXPECT_EQ(countEllipses(series.line.path, 12), 2);

    plot.graphPointSize = 0;
    const auto bare = Geometry::series(plot, identityScale());
    EXPECT_TRUE(bare.markers.empty());
    // Two points without discs leave only the outline: the start, two points, the drop, the way
    // back and the close.
    EXPECT_EQ(bare.fill.path.elements().size(), 6u);
}

TEST(GXLineGraphGeometry, NearestPointIsByXWithTiesToTheEarlierPoint) {
    // The y values differ widely on purpose: a distance that counted y would pick other points.
    const auto points = plotOf({{0, 5}, {10, 100}, {20, 0}}).graphPoints;
    const auto scale = identityScale();
    // At 5 the points at 0 and 10 are equally far and the earlier index wins; 5.01 tips it to the
    // next one.
    EXPECT_EQ(Geometry::nearestPointIndex(points, scale, 5), 0u);
    EXPECT_EQ(Geometry::nearestPointIndex(points, scale, 5.01), 1u);
    EXPECT_EQ(Geometry::nearestPointIndex(points, scale, 15), 1u);
    EXPECT_EQ(Geometry::nearestPointIndex(points, scale, 99), 2u);
    // An empty series gives no index at all, which callers have to tell apart from index 0.
    EXPECT_FALSE(Geometry::nearestPointIndex({}, scale, 5));
}

TEST(GXLineGraphGeometry, HoverBoxSitsBesideTheDotInsideThePlot) {
    const QSizeF container(560, 260);
    const QPointF origin(40, 40);
    const auto middle = Geometry::hover(QPointF(200, 100), container, origin);
    EXPECT_EQ(middle.box, QRectF(170, 100, 70, 50));
    // The value label has a third of the box height and starts 3 above the box's lower edge. The
    // title label has the other two thirds and is moved down by 3, so the two overlap by 6.
    EXPECT_EQ(middle.valueLabel, QRectF(170, 103, 70, 50.0 / 3));
    EXPECT_EQ(middle.titleLabel, QRectF(170, 100 + 50.0 / 3 - 3, 70, 100.0 / 3));
    EXPECT_EQ(middle.dot.elements()[1].rect, QRectF(199, 99, 2, 2));
    // Near the far corner the box is pushed back to 560 - 70 = 490 and 260 - 50 = 210; near the
    // left edge x stops at 0.
    EXPECT_EQ(Geometry::hover(QPointF(555, 255), container, origin).box, QRectF(490, 210, 70, 50));
    EXPECT_EQ(Geometry::hover(QPointF(3, 10), container, origin).box.x(), 0);

    // A text wider than the box widens it, and the wider box still stays inside the plot.
    const auto wide = Geometry::hover(QPointF(200, 100), container, origin, 79.3);
    // The text width of 79.3 is rounded up to 80 and gets 12 of padding.
    EXPECT_EQ(wide.box, QRectF(170, 100, 80 + 12, 50));
    EXPECT_EQ(wide.valueLabel.width(), 92);
    EXPECT_EQ(Geometry::hover(QPointF(555, 255), container, origin, 79.3).box.right(), 560);
    // A box of 92 does not fit a plot of 60, so the left edge wins and the box runs over on the
    // right.
    EXPECT_EQ(Geometry::hover(QPointF(100, 100), QSizeF(60, 100), origin, 79.3).box.x(), 0);
}
