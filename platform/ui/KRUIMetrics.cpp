/*
 * Makes fonts by pixel size, through one shared helper, and mirrors coordinates vertically.
 */
#include "platform/ui/KRUIMetrics.h"

#include <QtGui/QFontDatabase>
#include <QtGui/QGuiApplication>

#include <algorithm>
#include <cmath>

namespace {

QFont sized(QFont font, double points, QFont::Weight weight) {
    // Kept at 1 or more, since Qt refuses a pixel size of zero or less; 12.5 rounds to 13.
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(points))));
    font.setWeight(weight);
    return font;
}

} // namespace

QFont KRUIMetrics::font(const QString& family, double points, QFont::Weight weight) {
    if (!QFontDatabase::hasFamily(family)) {
        return QFont(QString(), -1);
    }
    return sized(QFont(family), points, weight);
}

QFont KRUIMetrics::systemFont(double points, QFont::Weight weight) {
    return sized(QGuiApplication::font(), points, weight);
}

double KRUIMetrics::pointSize(const QFont& font) {
    // pixelSize() is -1 for a font made by point size.
    return font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF();
}

QRectF KRUIMetrics::flippedRect(const QRectF& rect, double height) {
    // In a height of 100, y 10 with height 20 becomes 70.
    return QRectF(rect.x(), height - rect.y() - rect.height(), rect.width(), rect.height());
}

QPointF KRUIMetrics::flippedOffset(const QPointF& offset) {
    return QPointF(offset.x(), -offset.y());
}
