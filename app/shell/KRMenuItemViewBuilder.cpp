/*
 * Maps an item's type to its view class. Each view is built through KRTwoPhase::make, so its
 * setupUI() has run before the caller receives it. The caller owns the result and must check for
 * null.
 */
#include "app/shell/KRMenuItemViewBuilder.h"

#include "app/shell/KRMenuItemImageView.h"
#include "app/shell/KRMenuItemLabelView.h"
#include "app/shell/KRMenuItemSpacerView.h"
#include "app/shell/KRMenuItemTextView.h"

std::unique_ptr<KRMenuItemView> KRMenuItemViewBuilder::viewWithMenuItem(const KRMenuItem& item) {
    switch (item.type()) {
    case KRMenuItemTypeLabel:
        return KRTwoPhase::make<KRMenuItemLabelView>(item);
    case KRMenuItemTypeText:
        return KRTwoPhase::make<KRMenuItemTextView>(item);
    case KRMenuItemTypeIcon:
        return KRTwoPhase::make<KRMenuItemImageView>(item);
    case KRMenuItemTypeSpacer:
        return KRTwoPhase::make<KRMenuItemSpacerView>(item);
    default:
        return nullptr;
    }
}
