/*
 * Paints one marker as two discs: the widget draws the outer one itself, and a child widget,
 * painted through an event filter, draws the inner one above it. Selecting a marker just shows or
 * hides the child. Both widgets sit on whole pixels, so each paint shifts the fractional frame by
 * its widget's position.
 */
#include "app/charts/GXGraphPointView.h"

#include <QtCore/QEvent>
#include <QtGui/QPainter>

GXGraphPointView::GXGraphPointView(const QRectF& frame, const GXGraphPoint& graphPoint,
                                   const QColor& color, const QColor& highlightColor,
                                   QWidget* parent)
    : QWidget(parent), frame_(frame), graphPoint_(graphPoint), color_(color),
      highlightColor_(highlightColor), innerView_(new QWidget(this)) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setGeometry(frame.toAlignedRect());
    // Widget geometry is whole pixels; the inner view covers its dot and paints it where the
    // fractional frame puts it.
    const QPointF offset = frame.topLeft() - QPointF(geometry().topLeft());
    // Rounded outwards so that no edge of the dot is cut: a 10 wide frame at x 10.3 gives a widget
    // at 10, a dot from 2.3 to 8.3 and a child from 2 to 9.
    innerView_->setGeometry(innerFrame().translated(offset).toAlignedRect());
    innerView_->setAttribute(Qt::WA_TransparentForMouseEvents);
    innerView_->installEventFilter(this);
    innerView_->hide();
}

void GXGraphPointView::setIsSelected(bool isSelected) {
    isSelected_ = isSelected;
    innerView_->setVisible(isSelected);
}

QRectF GXGraphPointView::innerFrame() const {
    return QRectF(2, 2, frame_.width() - 4, frame_.height() - 4);
}

void GXGraphPointView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color_);
    painter.drawEllipse(frame_.translated(-QPointF(geometry().topLeft())));
}

bool GXGraphPointView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == innerView_ && event->type() == QEvent::Paint) {
        QPainter painter(innerView_);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(highlightColor_);
        const QPointF origin = frame_.topLeft() - QPointF(geometry().topLeft()) -
                               QPointF(innerView_->geometry().topLeft());
        painter.drawEllipse(innerFrame().translated(origin));
        // The paint is finished here; true keeps it from going on to the child.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
