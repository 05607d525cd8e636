#pragma once

#include <QtCore/QPointF>
#include <QtCore/QRectF>
#include <QtCore/QString>
#include <QtGui/QFont>

// The design's measures translated to the toolkit, in one place: sizes in points become pixels
// one to one (fonts are made by pixel size, so a 13-point font is 13 pixels high whatever the
// screen's resolution), and the design's bottom-up coordinates become top-down ones.
class KRUIMetrics {
public:
    // The family at the size; null when the family is not installed.
    static QFont font(const QString& family, double points, QFont::Weight weight = QFont::Normal);
    static QFont systemFont(double points, QFont::Weight weight = QFont::Normal);
    // The size a font was made with, in points.
    static double pointSize(const QFont& font);

    // A rectangle given from the bottom edge of an area of the height, measured from the top.
    static QRectF flippedRect(const QRectF& rect, double height);
    // An offset given upwards-positive (a shadow's), downwards-positive.
    static QPointF flippedOffset(const QPointF& offset);
};
