#pragma once

#include "core/data/KRColorExtension.h"

#include <QtGui/QColor>
#include <QtGui/QFont>

#include <cstdint>

// Every style and layout switch of one line graph view. Plain values: a change takes effect at
// the view's next layout or draw. "x axis lines" run along the x axis (horizontal), "y axis
// lines" along the y axis (vertical).
struct GXGraphLayout {
    // Kept for callers; nothing reads it.
    bool startPlotFromZero = false;
    // Hover read-out on or off.
    bool drawMovement = true;
    bool xAxisGridHidden = false;
    bool xAxisGridDashLine = true;
    bool showXAxisValues = true;
    bool showYAxisValues = true;
    // The horizontal border lines at the bottom and top of the y range.
    bool xAxisZeroHidden = false;
    bool xAxisZeroDashLine = false;
    // The vertical border lines at the left and right edge of the plot area.
    bool yAxisZeroHidden = false;
    bool yAxisZeroDashLine = false;
    bool yAxisGridHidden = false;
    bool yAxisGridDashLine = true;
    // Pixels between two neighbouring x axis values: recomputed at every draw with drawable data,
    // and the smallest width of an x label.
    double xAxisIntervalInPx = 60;
    // Empty space right of the plot area.
    double xAxisMargin = 0;
    double xAxisLinesWidth = 0.5;
    QColor xAxisLinesStrokeColor = KRColorExtension::lightGrayColor();
    double xAxisLabelHeight = 40;
    QFont xAxisLabelFont = GXGraphLayout::systemFont(12);
    QColor xAxisLabelColor = KRColorExtension::darkGrayColor();
    // Number of y intervals; the y axis gets one value more. 0 makes the graph undrawable.
    std::uint64_t yAxisSegmentCount = 3;
    QColor yAxisLinesStrokeColor = KRColorExtension::lightGrayColor();
    double yAxisLinesWidth = 0.5;
    double yAxisLabelWidth = 40;
    QFont yAxisLabelFont = GXGraphLayout::systemFont(12);
    QColor yAxisLabelColor = KRColorExtension::darkGrayColor();
    QFont yAxisUnitLabelFont = GXGraphLayout::systemFont(10);
    // Also the colour of the no-data text.
    QColor yAxisUnitLabelColor = KRColorExtension::darkGrayColor();
    // Height of the title strip while a title is set.
    double titleLabelHeight = 25;
    // Also the font of the no-data text.
    QFont titleLabelFont = GXGraphLayout::systemFont(14);
    QColor titleLabelColor = KRColorExtension::darkGrayColor();
    // Line width of the hover dot.
    double movementLineWidth = 2;
    // Background of the hover value box.
    QColor movementLineColor = KRColorExtension::lightGrayColor();
    // Fill and stroke of the hover dot.
    QColor movementDotColor = QColor(Qt::red);

    // The system font at a size in pixels (the graph's unit of length).
    static QFont systemFont(int pixelSize, QFont::Weight weight = QFont::Normal);
};
