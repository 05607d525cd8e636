#pragma once

#include "app/shell/KRMenuItemView.h"

// Empty room of 7 between the elements of a status item.
class KRMenuItemSpacerView : public KRMenuItemView {
    Q_OBJECT
public:
    static constexpr double width = 7;

    KRMenuItemSpacerView(KRConstructionKey key, const KRMenuItem& menuItem);

    QSizeF intrinsicContentSize() const override;
};
