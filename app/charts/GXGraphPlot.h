#pragma once

#include "app/charts/GXGraphPoint.h"

#include <QtGui/QColor>

#include <vector>

// One plotted series and its style.
struct GXGraphPlot {
    // Adds a circle around every marker to the line.
    bool strokeCircleAroundGraphPoint = false;
    // Adds a disc around every marker to the fill.
    bool fillCircleAroundGraphPoint = true;
    // A smooth curve through the points instead of straight segments.
    bool curveLine = false;
    // By ascending x.
    std::vector<GXGraphPoint> graphPoints;
    QColor fillColor = GXGraphPlot::defaultTranslucentGray();
    QColor strokeColor = QColor(Qt::transparent);
    // The line's width, and how much the marker circles grow beyond the marker.
    double lineWidth = 2;
    // Diameter of a point marker; 0 or less draws no markers.
    double graphPointSize = 10;
    QColor graphPointColor = QColor(Qt::white);
    QColor graphPointHighlightColor = GXGraphPlot::defaultTranslucentGray();

    static QColor defaultTranslucentGray();
};
