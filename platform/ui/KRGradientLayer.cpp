/*
 * Fills the frame with a vertical blend on the caller's painter, saving and restoring its state so
 * that the pen, brush and antialiasing do not leak into later drawing.
 */
#include "platform/ui/KRGradientLayer.h"

#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>

void KRGradientLayer::paint(QPainter& painter) const {
    QLinearGradient gradient(frame_.bottomLeft(), frame_.topLeft());
    gradient.setColorAt(0, startColor_);
    gradient.setColorAt(1, endColor_);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    painter.drawRoundedRect(frame_, cornerRadius_, cornerRadius_);
    painter.restore();
}
