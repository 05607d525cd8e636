#pragma once

#include <QtCore/QRectF>
#include <QtGui/QColor>

class QPainter;

// The background a view draws under its content: two colours blended from the bottom edge (the
// first colour) to the top (the second), in a rectangle with rounded corners.
class KRGradientLayer {
public:
    const QColor& startColor() const { return startColor_; }
    const QColor& endColor() const { return endColor_; }
    void setColors(const QColor& start, const QColor& end) {
        startColor_ = start;
        endColor_ = end;
    }
    double cornerRadius() const { return cornerRadius_; }
    void setCornerRadius(double radius) { cornerRadius_ = radius; }
    const QRectF& frame() const { return frame_; }
    void setFrame(const QRectF& frame) { frame_ = frame; }

    void paint(QPainter& painter) const;

private:
    QColor startColor_ = Qt::transparent;
    QColor endColor_ = Qt::transparent;
    double cornerRadius_ = 0;
    QRectF frame_;
};
