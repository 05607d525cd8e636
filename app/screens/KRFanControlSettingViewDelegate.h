#pragma once

class KRFanControlSettingViewController;

// Told when the fan rules editor has saved, or has rolled its edits back.
class KRFanControlSettingViewDelegate {
public:
    virtual ~KRFanControlSettingViewDelegate() = default;
    virtual void
    fanControlSettingViewControllerDidSaveData(KRFanControlSettingViewController* editor) = 0;
    virtual void fanControlSettingViewControllerDidCancel(KRFanControlSettingViewController*) {}
};
