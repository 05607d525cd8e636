/*
 * Ties an item and its view to each other: the item holds a guarded pointer, and the view carries
 * the item in a dynamic property, which itemForView reads back. setView and the destructor clear
 * that property, so a view let go does not lead to a dead item.
 */
#include "platform/ui/KRStatusItem.h"

#include "platform/ui/KRStatusBarHost.h"

namespace {

// The dynamic property by which a view knows the item that shows it.
constexpr const char* kItemProperty = "KRStatusItem";

} // namespace

KRStatusItem::KRStatusItem() = default;

KRStatusItem::~KRStatusItem() {
    if (view_) {
        view_->setProperty(kItemProperty, QVariant());
    }
}

void KRStatusItem::setView(QWidget* view) {
    if (view_ == view) {
        return;
    }
    QWidget* previous = view_;
    if (previous) {
        previous->setProperty(kItemProperty, QVariant());
    }
    view_ = view;
    if (view) {
        view->setProperty(kItemProperty, QVariant::fromValue<QObject*>(this));
    }
    // Sent last, so a slot already finds the new view; the old one may be null.
    emit viewChanged(previous);
}

void KRStatusItem::setToolTip(const QString& toolTip) {
    if (toolTip_ == toolTip) {
        return;
    }
    toolTip_ = toolTip;
    emit toolTipChanged();
}

QRect KRStatusItem::screenGeometry() const {
    return host_ ? host_->itemGeometry(*this) : QRect();
}

KRStatusItem* KRStatusItem::itemForView(const QWidget* view) {
    if (!view) {
        return nullptr;
    }
    auto* item = qobject_cast<KRStatusItem*>(view->property(kItemProperty).value<QObject*>());
    // The property stays set outside a bar, so the host decides.
    return item && item->isInBar() ? item : nullptr;
}
