#pragma once

#include <QtGui/QColor>

// One arc of a ring chart: a fraction of the full circle (1 = 360°) and its colour.
struct KRCircleSegment {
    KRCircleSegment(double value, const QColor& color) : value(value), color(color) {}

    double value;
    QColor color;
};
