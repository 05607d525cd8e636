#pragma once

#include "app/shell/KRMenuItemView.h"

#include <memory>

class KRMenuItemViewBuilder {
public:
    // A new view for the item by its type: label, text, image or spacer; none for a custom item
    // or an unknown type.
    static std::unique_ptr<KRMenuItemView> viewWithMenuItem(const KRMenuItem& menuItem);
};
