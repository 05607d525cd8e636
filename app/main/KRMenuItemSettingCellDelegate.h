#pragma once

class KRMenuItem;

// Told when the user taps the button of an item in a menu-bar item editor.
class KRMenuItemSettingCellDelegate {
public:
    virtual ~KRMenuItemSettingCellDelegate() = default;
    virtual void menuBarItemViewRightButtonTapped(const KRMenuItem& item) = 0;
};
