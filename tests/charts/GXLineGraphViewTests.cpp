/*
 * Drives the real chart widget and checks what it keeps between calls: the automatic maximum, the
 * axis labels, the marker child widgets and the hover state. Most tests start from configure(),
 * change a copy of the plots, set it back and call layoutGraph() or calculateGraphData(), since
 * new data shows only after that. Mouse moves are sent as synchronous events, so their effect can
 * be checked on the next line. Two tests render into an image and count pixels by colour, because
 * clipping and missing drawing show only there.
 */
#include "app/charts/GXGraphPointView.h"
#include "app/charts/GXLineGraphView.h"

#include <QtGui/QImage>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Records the calls of the view, and answers index 1 with an empty title so that a test can see
// how the suffix treats it.
class RecordingDelegate : public GXLineGraphViewDelegate {
public:
    std::optional<QString> lineGraphViewYAxisLabelTitleFromValue(GXLineGraphView*, double value,
                                                                 int index) override {
        indexes.push_back(index);
        if (index == 1) {
            return QString();
        }
        return QString::number(value, 'f', 1);
    }
    void lineGraphViewMouseMovedWithGraphPoint(GXLineGraphView*,
                                               const GXGraphPoint* point) override {
        ++moves;
        // Copies the point, so the record stays usable after the call; an empty optional stands
        // for a null pointer from the view.
        lastPoint = point ? std::optional<GXGraphPoint>(*point) : std::nullopt;
    }

    std::vector<int> indexes;
    int moves = 0;
    std::optional<GXGraphPoint> lastPoint;
};

GXGraphPoint pointAt(double x, double y) {
    return GXGraphPoint{QStringLiteral("t%1").arg(x), QStringLiteral("%1").arg(y), QPointF(x, y)};
}

// A 600 by 300 graph over x 0..10 with one series of points at every x.
void configure(GXLineGraphView& view, double top = 0) {
    // A top of 0 asks for the automatic maximum, which is 4 * 10 + 2 = 42 here. At this size the
    // plot area is 560 by 260 with its corner at (40, 40), and neighbouring points are 56 pixels
    // apart.
    view.resize(600, 300);
    GXLineGraphView::AxisEntries xs;
    GXGraphPlot plot;
    for (int x = 0; x <= 10; ++x) {
        xs.append({double(x), QString::number(x)});
        plot.graphPoints.push_back(pointAt(x, 4 * x + 2));
    }
    view.setXAxisValues(xs);
    view.setGraphPlots({plot});
    view.setYAxisMaxValue(top);
    view.layoutGraph();
}

void moveMouse(GXLineGraphView& view, QPointF topDown) {
    QMouseEvent event(QEvent::MouseMove, topDown, view.mapToGlobal(topDown), Qt::NoButton,
                      Qt::NoButton, Qt::NoModifier);
    // sendEvent() delivers before it returns, so no event loop has to run in the tests.
    QApplication::sendEvent(&view, &event);
}

// The Qt position of a plot-area point given bottom-up in the plot area.
QPointF plotPosition(const GXLineGraphView& view, QPointF bottomUp) {
    const QRectF content = view.frames().content;
    // Widget y grows downwards and plot y upwards: (188, 100) in the plot becomes (228, 300 - 40 -
    // 100 = 160) in the widget.
    return QPointF(content.x() + bottomUp.x(), view.height() - content.y() - bottomUp.y());
}

} // namespace

TEST(GXLineGraphView, AutomaticMaximumIsTakenOnceAndKeptUntilSetAgain) {
    GXLineGraphView view;
    configure(view);
    EXPECT_TRUE(view.calculateGraphData());
    EXPECT_EQ(view.yAxisMaxValue(), 42);
    std::vector<GXGraphPlot> plots = view.graphPlots();
    plots[0].graphPoints.push_back(pointAt(11, 99));
    view.setGraphPlots(plots);
    view.calculateGraphData();
    // The 42 found by the first layout now counts as a set maximum, so the new point at 99 does
    // not raise it until 0 is set again.
    EXPECT_EQ(view.yAxisMaxValue(), 42);
    view.setYAxisMaxValue(0);
    view.calculateGraphData();
    EXPECT_EQ(view.yAxisMaxValue(), 99);

    // Without points the maximum found is undrawable and stays so.
    view.setGraphPlots({GXGraphPlot{}});
    view.setYAxisMaxValue(0);
    EXPECT_FALSE(view.calculateGraphData());
    // The second call works with the maximum the first one left behind, and must not turn that
    // into a drawable range.
    EXPECT_FALSE(view.calculateGraphData());
    EXPECT_FALSE(view.validGraphData());
}

TEST(GXLineGraphView, YLabelsComeFromTheDelegateWithTheSuffix) {
    GXLineGraphView view;
    configure(view, 90);
    view.setYAxisSuffix(QStringLiteral(" °C"));
    ASSERT_TRUE(view.calculateGraphData());
    const auto plain = view.yAxisValues();
    // Three segments of 30 give four labels, 0 to 90.
    ASSERT_EQ(plain.size(), 4);
    EXPECT_EQ(plain[1].second, QStringLiteral("30 °C"));
    // calculateGraphData() stores the interval of 560 / 10 in the layout, where the label sizing
    // reads it.
    EXPECT_EQ(view.graphLayout().xAxisIntervalInPx, 56);

    auto delegate = std::make_shared<RecordingDelegate>();
    view.setDelegate(delegate);
    view.calculateGraphData();
    // One call per label, in order, and none from setDelegate() itself.
    EXPECT_EQ(delegate->indexes, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(view.yAxisValues()[0].second, QStringLiteral("0.0 °C"));
    // An empty title stays empty: the suffix is not added, or the label would read as a unit
    // without a number.
    EXPECT_EQ(view.yAxisValues()[1].second, QString(QLatin1String("")));
    EXPECT_EQ(view.yAxisValues()[3].second, QStringLiteral("90.0 °C"));
}

TEST(GXLineGraphView, MarkersAreRebuiltAtEveryLayout) {
    GXLineGraphView view;
    configure(view);
    ASSERT_EQ(view.markerViews().size(), 11u);
    const QPointF pixel = view.graphPointInPxFromGraphPoint(QPointF(5, 22));
    // The pixel is bottom-up from the plot's corner, so x gains the 40 of the label column and y
    // is turned over from the view height of 300; the 5 is half the marker size.
    const QRectF expected(40 + pixel.x() - 5, 300 - 40 - pixel.y() - 5, 10, 10);
    EXPECT_EQ(view.markerViews()[5]->frame(), expected);
    EXPECT_EQ(view.markerViews()[5]->graphPoint(), pointAt(5, 22));

    std::vector<GXGraphPlot> plots = view.graphPlots();
    plots[0].graphPointSize = 0;
    view.setGraphPlots(plots);
    view.layoutGraph();
    EXPECT_TRUE(view.markerViews().empty());
    // The old marker widgets must be gone when layoutGraph() returns, not only dropped from the
    // list; a deletion left to the event loop would still show here.
    EXPECT_EQ(view.findChildren<GXGraphPointView*>().size(), 0);
}

TEST(GXLineGraphView, HoverFollowsTheNearestPointOfTheFirstSeries) {
    GXLineGraphView view;
    configure(view);
    auto delegate = std::make_shared<RecordingDelegate>();
    view.setDelegate(delegate);
    view.calculateGraphData();

    // 188 pixels lie 20 past the point at x 3 and 36 before the one at x 4, so the point (3, 14)
    // is expected.
    moveMouse(view, plotPosition(view, QPointF(3 * 56 + 20, 100)));
    EXPECT_TRUE(view.isMovement());
    ASSERT_TRUE(view.currentGraphPoint());
    EXPECT_EQ(*view.currentGraphPoint(), pointAt(3, 14));
    EXPECT_TRUE(view.hoverDrawing());
    EXPECT_EQ(delegate->moves, 1);
    EXPECT_EQ(delegate->lastPoint, pointAt(3, 14));

    // Over the label column: no read-out, but the nearest point of the clamped x is still told.
    moveMouse(view, QPointF(10, 100));
    EXPECT_FALSE(view.isMovement());
    EXPECT_FALSE(view.hoverDrawing());
    EXPECT_EQ(delegate->moves, 2);
    EXPECT_EQ(delegate->lastPoint, pointAt(0, 2));

    // New data keeps the read-out while the hovered point is still there, and drops it after.
    moveMouse(view, plotPosition(view, QPointF(2 * 56, 100)));
    std::vector<GXGraphPlot> plots = view.graphPlots();
    plots[0].graphPoints[2].title = QStringLiteral("renamed");
    view.setGraphPlots(plots);
    view.layoutGraph();
    EXPECT_TRUE(view.hoverDrawing());
    // The hovered point is found again by its coordinates, so a new title is taken over, while the
    // changed y below makes it a different point.
    EXPECT_EQ(view.currentGraphPoint()->title, QStringLiteral("renamed"));
    plots[0].graphPoints[2].point.setY(5);
    view.setGraphPlots(plots);
    view.layoutGraph();
    EXPECT_FALSE(view.currentGraphPoint());
    EXPECT_FALSE(view.hoverDrawing());

    // A first series without points: no point, no box, and still a call.
    view.setGraphPlots({GXGraphPlot{}});
    // Without points an automatic maximum would be undrawable. A fixed one keeps the graph valid,
    // so the mouse move is still handled.
    view.setYAxisMaxValue(50);
    view.layoutGraph();
    moveMouse(view, plotPosition(view, QPointF(100, 100)));
    EXPECT_FALSE(view.currentGraphPoint());
    EXPECT_FALSE(view.hoverDrawing());
    // Four mouse moves, four calls: the layouts in between, even the one that dropped the point,
    // told the delegate nothing.
    EXPECT_EQ(delegate->moves, 4);
    EXPECT_FALSE(delegate->lastPoint);
}

TEST(GXLineGraphView, PointsBeforeTheAxisStartStayInsideThePlotArea) {
    GXLineGraphView view;
    configure(view);
    // The axis starts at x 4: the points at 0 to 3 lie left of the plot area.
    view.setXAxisStartGraphPoint(4);
    std::vector<GXGraphPlot> plots = view.graphPlots();
    plots[0].strokeColor = QColor(0, 200, 0);
    plots[0].fillColor = QColor(0, 200, 0, 120);
    plots[0].lineWidth = 3;
    plots[0].graphPointSize = 8;
    view.setGraphPlots(plots);
    view.graphLayout().showYAxisValues = false;
    view.layoutGraph();
    const QRectF content = view.frames().content;
    for (const GXGraphPointView* marker : view.markerViews()) {
        EXPECT_GE(marker->geometry().center().x(), content.left());
    }
    // Only the points at 4 to 10 get a marker.
    EXPECT_EQ(view.markerViews().size(), 7u);

    QImage image(view.size(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    view.render(&image);
    const auto green = [&image](int x, int y) {
        const QColor c = image.pixelColor(x, y);
        // The half-transparent fill over white comes out near red 135 and green 229, well past the
        // margin of 40, while white and grey have no difference at all.
        return c.green() > c.red() + 40;
    };
    int inside = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < int(content.left()); ++x) {
            EXPECT_FALSE(green(x, y)) << "series drawn over the label column at " << x << "," << y;
        }
        inside += green(int(content.left()) + 5, y);
    }
    // Guards the check above: a series that was not drawn at all would also leave the label column
    // clean.
    EXPECT_GT(inside, 0) << "the series reaches the plot area's left side";
}

TEST(GXLineGraphView, HoverIsOffWhileMovementDrawingIsOff) {
    GXLineGraphView view;
    configure(view);
    auto delegate = std::make_shared<RecordingDelegate>();
    view.setDelegate(delegate);
    // No new layout is needed, since the mouse handling reads the switch at the time of the move.
    // With it off, neither the hover state nor the delegate is touched.
    view.graphLayout().drawMovement = false;
    moveMouse(view, plotPosition(view, QPointF(100, 100)));
    EXPECT_FALSE(view.isMovement());
    EXPECT_FALSE(view.currentGraphPoint());
    EXPECT_EQ(delegate->moves, 0);
}

TEST(GXLineGraphView, UndrawableDataShowsOnlyTheNoDataText) {
    GXLineGraphView view;
    view.resize(300, 200);
    view.setNoDataText(QStringLiteral("No data"));
    // A single x value has no interval, which makes the data undrawable although the series has a
    // point and a fill.
    view.setXAxisValues({{0, QStringLiteral("only")}});
    GXGraphPlot plot;
    plot.fillColor = Qt::blue;
    plot.graphPoints = {pointAt(0, 10)};
    view.setGraphPlots({plot});
    view.layoutGraph();
    EXPECT_FALSE(view.validGraphData());
    EXPECT_TRUE(view.markerViews().empty());
    QImage image(view.size(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    view.render(&image);
    int blue = 0;
    int dark = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            blue += c.blue() > 200 && c.red() < 100 ? 1 : 0;
            // Pure blue has a lightness of about 127 and would count as dark too. Only together
            // with the blue count of 0 does a dark pixel stand for the text.
            dark += c.lightness() < 160 ? 1 : 0;
        }
    }
    EXPECT_EQ(blue, 0);
    EXPECT_GT(dark, 0);
}
