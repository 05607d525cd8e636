#pragma once

class KRFanControlSettingViewController;

// Told when the fan rules editor has saved.
class KRFanControlSettingViewDelegate {
public:
    virtual ~KRFanControlSettingViewDelegate() = default;
    virtual void
    fanControlSettingViewControllerDidSaveData(KRFanControlSettingViewController* editor) = 0;
};
