/*
 * Paints a translucent black rounded panel behind a spinner that the constructor creates and
 * starts, so the spinner exists before the first resize event arrives.
 */
#include "app/shell/KRLoadingHUDView.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

KRLoadingHUDView::KRLoadingHUDView(QWidget* parent) : QWidget(parent) {
    setupUI();
}

void KRLoadingHUDView::setupUI() {
    spinner_ = new KRProgressSpinner(this);
    QPalette light = spinner_->palette();
    light.setColor(QPalette::Light, Qt::white);
    spinner_->setPalette(light);
    spinner_->resize(32, 32);
    spinner_->startAnimation();
}

// The spinner has no layout, so it is centred by hand: in a width of 100 it sits at (100 - 32) / 2
// = 34.
void KRLoadingHUDView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    spinner_->move((width() - spinner_->width()) / 2, (height() - spinner_->height()) / 2);
}

void KRLoadingHUDView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 10, 10);
    painter.fillPath(path, QColor::fromRgbF(0, 0, 0, 0.4));
}
