/*
 * Reports a fixed width at the menu bar's height and draws nothing itself.
 */
#include "app/shell/KRMenuItemSpacerView.h"

KRMenuItemSpacerView::KRMenuItemSpacerView(KRConstructionKey key, const KRMenuItem& menuItem)
    : KRMenuItemView(key, menuItem) {}

QSizeF KRMenuItemSpacerView::intrinsicContentSize() const {
    return QSizeF(width, contentHeight());
}
