#pragma once

#include "app/charts/GXPath.h"

#include <QtCore/QString>
#include <QtGui/QColor>

// One filled and stroked path of a chart, in the order it is drawn.
struct GXShapeLayer {
    QString name;
    GXPath path;
    QColor fillColor = QColor(Qt::transparent);
    QColor strokeColor = QColor(Qt::transparent);
    double lineWidth = 1;
    // 2 points drawn, 1 point gap.
    bool dashed = false;
};
