#pragma once

#include <QtCore/QPointF>
#include <QtCore/QString>

// One data point of a series, in the caller's data units, with the texts of its hover read-out.
struct GXGraphPoint {
    QString title;
    QString valueString;
    QPointF point;

    // Points are the same data point when their coordinates are exactly equal; the texts do not
    // count. The graph uses this to keep the hovered point across a reload of its data.
    bool operator==(const GXGraphPoint& other) const {
        return point.x() == other.point.x() && point.y() == other.point.y();
    }
};
