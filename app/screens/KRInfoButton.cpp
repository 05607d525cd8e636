/*
 * Draws a ring with a dot and a rounded stem as vector shapes, darkened to the control text colour
 * while the button is held down.
 */
#include "app/screens/KRInfoButton.h"

#include "core/data/KRColorExtension.h"

#include <QtGui/QPainter>

KRInfoButton::KRInfoButton(QWidget* parent) : QAbstractButton(parent) {
    setFixedSize(kSize, kSize);
    setCursor(Qt::PointingHandCursor);
    // Clicking the button leaves the keyboard focus where it was.
    setFocusPolicy(Qt::NoFocus);
}

void KRInfoButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor color = KRColorExtension::secondaryLabelColor();
    if (isDown()) {
        color = KRColorExtension::controlTextColor();
    }
    const double size = kSize;
    painter.setPen(QPen(color, 1.2));
    painter.setBrush(Qt::NoBrush);
    // The inset of 1 keeps the ring whole: half of the 1.2 wide pen reaches 0.6 outside the
    // ellipse.
    painter.drawEllipse(QRectF(1, 1, size - 2, size - 2));
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawEllipse(QPointF(size / 2, size * 0.3), 1.1, 1.1);
    painter.drawRoundedRect(QRectF(size / 2 - 0.9, size * 0.43, 1.8, size * 0.35), 0.9, 0.9);
}
