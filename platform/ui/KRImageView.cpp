/*
 * Paints a pixmap scaled to the widget's rectangle without keeping its aspect ratio, and schedules
 * a repaint whenever the image or the radius changes.
 */
#include "platform/ui/KRImageView.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

KRImageView::KRImageView(QWidget* parent) : QWidget(parent) {}

void KRImageView::setImage(const QPixmap& image) {
    image_ = image;
    update();
}

void KRImageView::setCornerRadius(double radius) {
    cornerRadius_ = radius;
    update();
}

void KRImageView::paintEvent(QPaintEvent*) {
    if (image_.isNull()) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (cornerRadius_ > 0) {
        // The clip is set before drawing, as it affects only what is painted after it.
        QPainterPath clip;
        clip.addRoundedRect(QRectF(rect()), cornerRadius_, cornerRadius_);
        painter.setClipPath(clip);
    }
    painter.drawPixmap(rect(), image_);
}
