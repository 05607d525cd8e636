#pragma once

#include "app/charts/GXGraphLayout.h"
#include "app/charts/GXGraphPlot.h"
#include "app/charts/GXShapeLayer.h"
#include "app/charts/GXTextItem.h"

#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QSizeF>

#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

// The line graph's geometry as pure functions, in bottom-up coordinates: frames in the graph
// view's, paths and pixel positions in the plot area's (the content view's) own.
class GXLineGraphGeometry {
public:
    // Axis entries {value: label}, in axis order.
    using AxisEntries = QList<QPair<double, QString>>;
    using MeasureText = std::function<QSizeF(const QString&)>;

    struct Frames {
        QRectF title;
        QRectF unitLabel;
        // The plot area; the hover container lies exactly over it.
        QRectF content;
        QRectF noData;
        QRectF xLabels;
        QRectF yLabels;
    };

    // The mapping from data units to pixels in the plot area.
    struct Scale {
        bool valid = false;
        double xAxisStartGraphPoint = 0;
        double xAxisInterval = 1;
        double xAxisIntervalInPx = 0;
        double yAxisMinValue = 0;
        double yAxisInterval = 0;
        double yAxisIntervalInPx = 0;
        double xAxisLinesWidth = 0;
        double yAxisLinesWidth = 0;

        QPointF pixel(const QPointF& dataPoint) const;
    };

    struct ScaleInput {
        QSizeF contentSize;
        std::size_t xAxisValueCount = 0;
        double xAxisStartGraphPoint = 0;
        double xAxisInterval = 1;
        double yAxisMinValue = 0;
        double yAxisMaxValue = 0;
    };

    struct Series {
        GXShapeLayer fill;
        GXShapeLayer line;
        // The marker rectangles, one per point, when the series has markers.
        std::vector<QRectF> markers;
    };

    struct Hover {
        GXPath dot;
        // The value box and its two texts, in the plot area's coordinates.
        QRectF box;
        QRectF valueLabel;
        QRectF titleLabel;
    };

    static Frames frames(const QSizeF& size, const GXGraphLayout& layout, bool hasTitle,
                         bool hasUnit, double unitLineHeight);

    // Invalid when nothing sensible can be drawn: no y segments, a top of the range at or below
    // 0 or not above its bottom, no room for the plot, fewer than two x values.
    static Scale scale(const ScaleInput& input, const GXGraphLayout& layout);
    // The segment count plus one values from the bottom of the range up.
    static std::vector<double> yAxisNumbers(const Scale& scale, std::uint64_t segmentCount);
    // The highest y of all points, or the lowest finite single-precision value without points.
    static double highestY(const std::vector<GXGraphPlot>& plots);

    // Border, grid and limit lines, in drawing order.
    static std::vector<GXShapeLayer>
    axisLayers(const Scale& scale, const GXGraphLayout& layout, const QSizeF& contentSize,
               const AxisEntries& xAxisValues, const AxisEntries& yAxisValues, double yAxisMinValue,
               double yAxisMaxValue, double yAxisLimitValue);

    // Each label centred under its value, moved inside the view where it would stick out.
    static std::vector<GXTextItem> xAxisLabels(const Scale& scale, const GXGraphLayout& layout,
                                               const Frames& frames, const AxisEntries& xAxisValues,
                                               const MeasureText& measure);
    static std::vector<GXTextItem> yAxisLabels(const Scale& scale, const GXGraphLayout& layout,
                                               const Frames& frames, const AxisEntries& yAxisValues,
                                               double labelLineHeight);

    static Series series(const GXGraphPlot& plot, const Scale& scale);

    // The point whose pixel x is nearest to x; of equal distances the earlier one.
    static std::optional<std::size_t> nearestPointIndex(const std::vector<GXGraphPoint>& points,
                                                        const Scale& scale, double x);

    // The dot at pixel and the value box beside it, kept inside a hover container of
    // containerSize whose origin in the graph view is contentOrigin. The box is 70 wide, or
    // wider where its widest text (textWidth) needs it.
    static Hover hover(const QPointF& pixel, const QSizeF& containerSize,
                       const QPointF& contentOrigin, double textWidth = 0);
};
