#pragma once

class KRDropdownSettingCell;

// Told when the user turns a drop-down section on or off.
class KRDropdownSettingCellDelegate {
public:
    virtual ~KRDropdownSettingCellDelegate() = default;
    virtual void dropdownSettingCellSwitchValueChanged(KRDropdownSettingCell* cell, bool value) = 0;
};
