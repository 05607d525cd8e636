/*
 * Base of the status item's elements: it holds a copy of the item, reports a fixed size from
 * intrinsicContentSize() and signals presses.
 */
#include "app/shell/KRMenuItemView.h"

#include "platform/ui/KRMenuBar.h"

#include <cmath>

KRMenuItemView::KRMenuItemView(KRConstructionKey, const KRMenuItem& menuItem)
    : menuItem_(menuItem) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// setupUI() is virtual, and a call from the base constructor would not reach a subclass's
// override, so it waits until here; the flag stops a second run.
void KRMenuItemView::completeConstruction(KRConstructionKey) {
    if (!constructed_) {
        constructed_ = true;
        setupUI();
    }
}

double KRMenuItemView::contentHeight() {
    const double height = KRMenuBar::height();
    return height > 0 ? height : defaultHeight;
}

QSizeF KRMenuItemView::intrinsicContentSize() const {
    return QSizeF(0, contentHeight());
}

QSize KRMenuItemView::sizeHint() const {
    const QSizeF size = intrinsicContentSize();
    return QSize(static_cast<int>(std::ceil(size.width())),
                 static_cast<int>(std::ceil(size.height())));
}

void KRMenuItemView::mousePressEvent(QMouseEvent* event) {
    emit clicked(this);
    QWidget::mousePressEvent(event);
}
