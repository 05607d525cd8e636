/*
 * Paints a filled rounded square without an outline.
 */
#include "app/screens/KRLegendSwatch.h"

#include <QtGui/QPainter>

KRLegendSwatch::KRLegendSwatch(Color color, QWidget* parent) : QWidget(parent), color_(color) {
    setFixedSize(kSize, kSize);
}

void KRLegendSwatch::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // Calls the stored function, which must therefore not be null.
    painter.setBrush(color());
    painter.drawRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
}
