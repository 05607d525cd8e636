/*
 * Lines up views without gaps or margins and reports presses that reach the stack itself,
 * including those its children ignore.
 */
#include "app/shell/KRStackView.h"

KRStackView::KRStackView(Qt::Orientation orientation, QWidget* parent)
    : QWidget(parent),
      layout_(new QBoxLayout(orientation == Qt::Horizontal ? QBoxLayout::LeftToRight
                                                           : QBoxLayout::TopToBottom,
                             this)) {
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
}

void KRStackView::addArrangedSubview(QWidget* view) {
    layout_->addWidget(view);
}

void KRStackView::mousePressEvent(QMouseEvent* event) {
    // The base call still follows, so a connected handler must not delete the stack directly.
    emit clicked(this);
    QWidget::mousePressEvent(event);
}
