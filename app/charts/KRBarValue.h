#pragma once

#include <QtGui/QColor>

// One bar of a bar chart: the fraction of the bar's height it fills (0 to 1) and its colour.
struct KRBarValue {
    // An invalid colour draws the bar in the control accent colour.
    KRBarValue(double value, const QColor& color = QColor());

    double value;
    QColor color;
};
