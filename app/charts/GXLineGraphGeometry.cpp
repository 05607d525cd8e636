/*
 * Turns data points, axis entries and style switches into frames, label items and paths, without
 * painting or keeping any state. frames() splits the view first; the size of its content rectangle
 * goes into scale(), and the resulting Scale feeds the axis lines, labels, series and
 * nearest-point search through the one mapping in pixel(). Sharing that mapping keeps lines,
 * markers and labels aligned when the size or the range changes. Scale::valid has to be checked
 * before the mapping is used, since scale() returns early with a zero y interval when the input
 * cannot be drawn. A larger y is higher on screen throughout.
 */
#include "app/charts/GXLineGraphGeometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

const QString kBackgroundPlotLayer = QStringLiteral("backgroundPlotLayer");
const QString kLinePlotLayer = QStringLiteral("linePlotLayer");
// Between the hover box's edges and its widest text.
constexpr double kHoverTextPadding = 6;

GXShapeLayer lineLayer(const QString& name, const QColor& color, double width, bool dashed) {
    GXShapeLayer layer;
    layer.name = name;
    layer.strokeColor = color;
    layer.lineWidth = width;
    layer.dashed = dashed;
    return layer;
}

void addHorizontalLine(GXPath& path, double y, double width) {
    path.moveTo(QPointF(0, y));
    path.lineTo(QPointF(width, y));
}

void addVerticalLine(GXPath& path, double x, double height) {
    path.moveTo(QPointF(x, 0));
    path.lineTo(QPointF(x, height));
}

} // namespace

QPointF GXLineGraphGeometry::Scale::pixel(const QPointF& dataPoint) const {
    return QPointF(xAxisIntervalInPx * (dataPoint.x() - xAxisStartGraphPoint) / xAxisInterval +
                       xAxisLinesWidth / 2,
                   yAxisIntervalInPx * (dataPoint.y() - yAxisMinValue) / yAxisInterval +
                       yAxisLinesWidth / 2);
}

// Stacks the view from the bottom up: x label strip, plot area, unit label, title. With the
// default layout, a 300 by 200 view with a title and no unit gets its title at y 175 and a plot
// area at (40, 40), 260 wide and 135 high.
GXLineGraphGeometry::Frames GXLineGraphGeometry::frames(const QSizeF& size,
                                                        const GXGraphLayout& layout, bool hasTitle,
                                                        bool hasUnit, double unitLineHeight) {
    const double w = size.width();
    const double h = size.height();
    const double t = hasTitle ? layout.titleLabelHeight : 0;
    // An absent title or unit has height 0, so the plot area grows into its place. A unit font
    // with a line height of 12 reserves 22.
    const double u = hasUnit ? unitLineHeight + 10 : 0;
    Frames frames;
    frames.title = QRectF(0, h - t, w, t);
    frames.unitLabel = QRectF(layout.yAxisLabelWidth, frames.title.y() - u, 80, u);
    frames.content = QRectF(layout.yAxisLabelWidth, layout.xAxisLabelHeight,
                            w - layout.yAxisLabelWidth - layout.xAxisMargin,
                            h - layout.xAxisLabelHeight - t - u);
    frames.noData = QRectF(0, 0, w, h);
    frames.xLabels =
        QRectF(layout.yAxisLabelWidth, 0, w - layout.yAxisLabelWidth - layout.xAxisMargin,
               layout.xAxisLabelHeight);
    // Runs the whole height of the view, unlike the x strip, so yAxisLabels() has to add the plot
    // area's own y to each pixel position.
    frames.yLabels = QRectF(0, 0, layout.yAxisLabelWidth, h);
    return frames;
}

GXLineGraphGeometry::Scale GXLineGraphGeometry::scale(const ScaleInput& input,
                                                      const GXGraphLayout& layout) {
    Scale scale;
    scale.xAxisStartGraphPoint = input.xAxisStartGraphPoint;
    scale.xAxisInterval = input.xAxisInterval;
    scale.yAxisMinValue = input.yAxisMinValue;
    scale.xAxisLinesWidth = layout.xAxisLinesWidth;
    scale.yAxisLinesWidth = layout.yAxisLinesWidth;
    const double plotHeight = input.contentSize.height() - layout.yAxisLinesWidth;
    // One x value has no interval to divide the width by, and a range whose bottom is not below
    // its top has no height: both would scale by an infinite or negative factor.
    scale.valid = layout.yAxisSegmentCount != 0 && input.yAxisMaxValue > 0 && plotHeight > 0 &&
                  input.xAxisValueCount >= 2 && input.yAxisMinValue < input.yAxisMaxValue;
    if (!scale.valid) {
        return scale;
    }
    const double interval =
        input.contentSize.width() / static_cast<double>(input.xAxisValueCount - 1);
    // The NaN test has to come first, since std::max returns NaN when that is its first argument.
    // Five values across 260 pixels get 65 each; 101 values would get 2.6 and are spread at 5
    // instead, which takes the series past the right edge of the plot area.
    scale.xAxisIntervalInPx = std::isnan(interval) ? 5 : std::max(interval, 5.0);
    const auto segments = static_cast<double>(layout.yAxisSegmentCount);
    // A range of 0 to 90 in three segments gives steps of 30, and a usable height of 134.5 gives
    // about 44.8 pixels for each step.
    scale.yAxisInterval = (input.yAxisMaxValue - input.yAxisMinValue) / segments;
    scale.yAxisIntervalInPx = plotHeight / segments;
    return scale;
}

std::vector<double> GXLineGraphGeometry::yAxisNumbers(const Scale& scale,
                                                      std::uint64_t segmentCount) {
    std::vector<double> numbers;
    // The inclusive bound gives the top of the range a number too: 10 to 40 in three segments
    // yields 10, 20, 30 and 40. Multiplying the index instead of adding the interval repeatedly
    // keeps rounding errors from piling up.
    for (std::uint64_t i = 0; i <= segmentCount; ++i) {
        numbers.push_back(static_cast<double>(i) * scale.yAxisInterval + scale.yAxisMinValue);
    }
    return numbers;
}

double GXLineGraphGeometry::highestY(const std::vector<GXGraphPlot>& plots) {
    // A very low start lets all-negative data report its true maximum. A NaN y never replaces the
    // running value, because std::max keeps its first argument when the comparison is false.
    // Without points the negative start comes back, and scale() rejects it as a top of the range.
    double highest = -static_cast<double>(std::numeric_limits<float>::max());
    for (const GXGraphPlot& plot : plots) {
        for (const GXGraphPoint& point : plot.graphPoints) {
            highest = std::max(highest, point.point.y());
        }
    }
    return highest;
}

std::vector<GXShapeLayer>
GXLineGraphGeometry::axisLayers(const Scale& scale, const GXGraphLayout& layout,
                                const QSizeF& contentSize, const AxisEntries& xAxisValues,
                                const AxisEntries& yAxisValues, double yAxisMinValue,
                                double yAxisMaxValue, double yAxisLimitValue) {
    const double width = contentSize.width();
    const double height = contentSize.height();
    // The same shift that pixel() adds in x, so the left border coincides with the grid line of a
    // value at the start of the range. The right border is moved in by the same amount.
    const double h = layout.xAxisLinesWidth / 2;
    std::vector<GXShapeLayer> layers;
    if (!layout.xAxisZeroHidden) {
        GXShapeLayer layer =
            lineLayer(QStringLiteral("xAxisZeroLayer"), layout.xAxisLinesStrokeColor,
                      layout.xAxisLinesWidth, layout.xAxisZeroDashLine);
        // Just the y of the result is used, so the data x of 0 is arbitrary and need not lie in
        // the x range.
        addHorizontalLine(layer.path, scale.pixel(QPointF(0, yAxisMinValue)).y(), width);
        addHorizontalLine(layer.path, scale.pixel(QPointF(0, yAxisMaxValue)).y(), width);
        layers.push_back(std::move(layer));
    }
    if (!layout.xAxisGridHidden) {
        GXShapeLayer layer =
            lineLayer(QStringLiteral("xAxisGridLayer"), layout.xAxisLinesStrokeColor,
                      layout.xAxisLinesWidth, layout.xAxisGridDashLine);
        for (const auto& [value, label] : yAxisValues) {
            addHorizontalLine(layer.path, scale.pixel(QPointF(0, value)).y(), width);
        }
        layers.push_back(std::move(layer));
    }
    if (!layout.yAxisZeroHidden) {
        GXShapeLayer layer =
            lineLayer(QStringLiteral("yAxisZeroLayer"), layout.yAxisLinesStrokeColor,
                      layout.yAxisLinesWidth, layout.yAxisZeroDashLine);
        addVerticalLine(layer.path, h, height);
        addVerticalLine(layer.path, width - h, height);
        layers.push_back(std::move(layer));
    }
    if (!layout.yAxisGridHidden) {
        GXShapeLayer layer =
            lineLayer(QStringLiteral("yAxisGridLayer"), layout.yAxisLinesStrokeColor,
                      layout.yAxisLinesWidth, layout.yAxisGridDashLine);
        // Drawn separately so that the grid has a left edge even when no x value falls on the
        // start of the range.
        addVerticalLine(layer.path, h, height);
        for (const auto& [value, label] : xAxisValues) {
            addVerticalLine(layer.path, scale.pixel(QPointF(value, 0)).x(), height);
        }
        layers.push_back(std::move(layer));
    }
    // A limit at or below the bottom of the range counts as no limit: with a range from 0, a limit
    // of 0 draws nothing. No layout switch hides this line.
    if (yAxisLimitValue > yAxisMinValue) {
        GXShapeLayer layer = lineLayer(QStringLiteral("xAxisLimitLineLayer"), QColor(Qt::red),
                                       layout.xAxisLinesWidth, false);
        addHorizontalLine(layer.path, scale.pixel(QPointF(0, yAxisLimitValue)).y(), width);
        layers.push_back(std::move(layer));
    }
    return layers;
}

std::vector<GXTextItem> GXLineGraphGeometry::xAxisLabels(const Scale& scale,
                                                         const GXGraphLayout& layout,
                                                         const Frames& frames,
                                                         const AxisEntries& xAxisValues,
                                                         const MeasureText& measure) {
    std::vector<GXTextItem> labels;
    const double stripHeight = frames.xLabels.height();
    const QRectF& bounds = frames.noData;
    for (const auto& [value, text] : xAxisValues) {
        // The strip starts where the plot area starts, so the pixel x carries over.
        const double x = scale.pixel(QPointF(value, 0)).x();
        const QSizeF size = measure(text);
        // The text counts for at most 150, and the label is at least one x interval wide. At 65
        // pixels per interval, a text of 30 gets a label 65 wide and a text of 200 gets one 150
        // wide.
        const double textWidth = std::min(size.width(), 150.0);
        const double labelWidth = std::max(layout.xAxisIntervalInPx, textWidth);
        // A value left of the plot area loses its label once it is more than a fifth of the
        // label's width outside: a label 60 wide is kept at x = -12 and skipped at -13.
        if (x < -labelWidth / 5) {
            continue;
        }
        const double h = std::min(size.height(), layout.xAxisLabelHeight);
        GXTextItem label;
        label.frame = QRectF(frames.xLabels.x() + x - labelWidth / 2,
                             frames.xLabels.y() + stripHeight / 2 - h / 2, labelWidth, h);
        // A label that would stick out of the view narrows to its text and then moves in, so
        // the text stays as near its value as the edge allows.
        if (label.frame.left() < bounds.left() || label.frame.right() > bounds.right()) {
            const double narrow = std::min(textWidth, bounds.width());
            // std::clamp needs a lower bound that does not exceed the upper one, which holds
            // because narrow is at most the view's width. In a view 300 wide, a text of 40 centred
            // at 300 would start at 280 and is moved to 260.
            const double left = std::clamp(label.frame.center().x() - narrow / 2, bounds.left(),
                                           bounds.right() - narrow);
            label.frame = QRectF(left, label.frame.y(), narrow, label.frame.height());
        }
        label.text = text.isNull() ? QString(QLatin1String("")) : text;
        label.font = layout.xAxisLabelFont;
        label.color = layout.xAxisLabelColor;
        label.alignment = Qt::AlignCenter;
        labels.push_back(std::move(label));
    }
    return labels;
}

std::vector<GXTextItem> GXLineGraphGeometry::yAxisLabels(const Scale& scale,
                                                         const GXGraphLayout& layout,
                                                         const Frames& frames,
                                                         const AxisEntries& yAxisValues,
                                                         double labelLineHeight) {
    std::vector<GXTextItem> labels;
    for (const auto& [value, text] : yAxisValues) {
        const double y = frames.content.y() + scale.pixel(QPointF(0, value)).y();
        GXTextItem label;
        // Centres the line on its value, raises it by 1 and leaves 5 free between the
        // right-aligned text and the plot area. For y = 40.25 and a line height of 14 the frame
        // runs from 34.25 to 48.25.
        label.frame = QRectF(frames.yLabels.x(), frames.yLabels.y() + y - labelLineHeight / 2 + 1,
                             layout.yAxisLabelWidth - 5, labelLineHeight);
        label.text = text;
        label.font = layout.yAxisLabelFont;
        label.color = layout.yAxisLabelColor;
        label.alignment = Qt::AlignRight | Qt::AlignVCenter;
        labels.push_back(std::move(label));
    }
    return labels;
}

GXLineGraphGeometry::Series GXLineGraphGeometry::series(const GXGraphPlot& plot,
                                                        const Scale& scale) {
    Series series;
    series.fill.name = kBackgroundPlotLayer;
    series.fill.fillColor = plot.fillColor;
    series.fill.lineWidth = 0;
    series.line.name = kLinePlotLayer;
    series.line.strokeColor = plot.strokeColor;
    series.line.lineWidth = plot.lineWidth;
    GXPath& fill = series.fill.path;
    GXPath& line = series.line.path;
    const std::vector<GXGraphPoint>& points = plot.graphPoints;
    QPointF previous;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const QPointF c = scale.pixel(points[i].point);
        // The first point goes on to the drawing step below with previous equal to c, which adds a
        // segment of zero length. Without that assignment a curve would bend in from (0, 0).
        if (i == 0) {
            fill.moveTo(QPointF(c.x(), 0));
            line.moveTo(c);
            previous = c;
        }
        if (plot.curveLine) {
            // Control points a quarter of the way along x from each end, at that end's height:
            // a flat tangent at every data point and a smooth S between two of them.
            const QPointF m = (previous + c) / 2;
            // From (0, 0) to (100, 40) the middle is (50, 20) and the control points are (25, 0)
            // and (75, 40). Both halves have the slope 0.8 at the middle, so they join without a
            // kink.
            const QPointF first((previous.x() + m.x()) / 2, previous.y());
            const QPointF second((c.x() + m.x()) / 2, c.y());
            fill.quadTo(first, m);
            fill.quadTo(second, c);
            line.quadTo(first, m);
            line.quadTo(second, c);
        } else {
            fill.lineTo(c);
            line.lineTo(c);
        }
        previous = c;
    }
    // Leads the area down to the plot's lower edge and back under the first point. A single point
    // encloses no area, so its fill gets no base line.
    if (points.size() >= 2) {
        fill.lineTo(QPointF(previous.x(), 0));
        fill.lineTo(QPointF(scale.pixel(points.front().point).x(), 0));
        fill.close();
    }
    const double s = plot.graphPointSize;
    if (s > 0) {
        for (const GXGraphPoint& point : points) {
            const QPointF c = scale.pixel(point.point);
            const QRectF marker(c.x() - s / 2, c.y() - s / 2, s, s);
            if (plot.fillCircleAroundGraphPoint) {
                // With a marker of 10 and a line width of 2 the disc is 14 across. The ring below
                // grows by half as much, to 12, so its stroke covers the radii 5 to 7: it starts
                // at the marker's edge and ends at the disc's.
                const double grow = plot.lineWidth;
                fill.addEllipse(marker.adjusted(-grow, -grow, grow, grow));
                fill.moveTo(c);
            }
            if (plot.strokeCircleAroundGraphPoint) {
                const double grow = plot.lineWidth / 2;
                line.addEllipse(marker.adjusted(-grow, -grow, grow, grow));
                line.moveTo(c);
            }
            // Markers are added for each point in order, without gaps, because
            // GXLineGraphView::rebuildMarkers() pairs them with graphPoints by index.
            series.markers.push_back(marker);
        }
    }
    return series;
}

std::optional<std::size_t>
GXLineGraphGeometry::nearestPointIndex(const std::vector<GXGraphPoint>& points, const Scale& scale,
                                       double x) {
    std::optional<std::size_t> nearest;
    double best = std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < points.size(); ++i) {
        // Distance counts along x alone, however far the point is in y. For points at 0, 65 and
        // 130 and x = 100 the distances are 100, 35 and 30, so index 2 wins. An empty series
        // returns no index.
        const double distance = std::abs(scale.pixel(points[i].point).x() - x);
        if (distance < best) {
            best = distance;
            nearest = i;
        }
    }
    return nearest;
}

GXLineGraphGeometry::Hover GXLineGraphGeometry::hover(const QPointF& pixel,
                                                      const QSizeF& containerSize,
                                                      const QPointF& contentOrigin,
                                                      double textWidth) {
    Hover hover;
    hover.dot.moveTo(pixel);
    hover.dot.addEllipse(QRectF(pixel.x() - 1, pixel.y() - 1, 2, 2));
    // The box is placed from the dot's position taken in the graph view's space and converted
    // into the container's: with the default 40-point label column and strip its lower edge lies
    // at the dot's height, from 30 points left to 40 points right of it.
    const QPointF b = pixel - contentOrigin;
    // A text 50 wide needs 62 and gets the minimum of 70; one 80.3 wide is rounded up to 81 and
    // gets 93.
    const double width = std::max(70.0, std::ceil(textWidth) + 2 * kHoverTextPadding);
    const double height = 50;
    // The outermost max wins over the right-hand limit, so a box wider than its container starts
    // at 0 and overhangs on the right. With b.x() = 210, a container of 260 and a box of 70, the
    // wanted 220 becomes 190.
    const double x =
        std::max(0.0, std::min(std::max(0.0, b.x() + 10), containerSize.width() - width));
    const double y = std::min(b.y() + 40, containerSize.height() - height);
    hover.box = QRectF(x, y, width, height);
    // The value takes the lower part of the box, from 3 to about 19.7 above its bottom, and the
    // title the part above, up to 3 below the top. The two frames overlap by 6.
    hover.valueLabel = QRectF(x, y + 3, width, height / 3);
    hover.titleLabel = QRectF(x, y + height / 3 - 3, width, 2 * height / 3);
    return hover;
}
