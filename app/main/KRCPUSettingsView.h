#pragma once

#include "app/main/KRMenuSettingsView.h"
#include "app/shell/KRPopUpSettingItemView.h"

#include <memory>

class KRCPUMenuViewModel;

// The CPU pane of the settings screen: the processor status item (switch, strips, drop-down
// editor, hotkeys) and how many of the busiest processes are listed.
class KRCPUSettingsView : public KRMenuSettingsView {
    Q_OBJECT
public:
    explicit KRCPUSettingsView(KRConstructionKey key);
    ~KRCPUSettingsView() override;

    const std::shared_ptr<KRCPUMenuViewModel>& cpuMenuViewModel() const {
        return cpuMenuViewModel_;
    }
    KRPopUpSettingItemView* numOfTopProcessesView() const { return numOfTopProcessesView_; }

    void setupUI() override;
    void localizeUI() override;
    void updateUI() override;

protected:
    KRMenuViewModel& menuViewModel() const override;
    // The processor panel's hotkey.
    quint32 hotkeyCategory() const override { return 1; }
    QString editDropdownEvent() const override;

private:
    static QWidget* loadNib(KRCPUSettingsView& owner);

    static const bool nibRegistered_;
    std::shared_ptr<KRCPUMenuViewModel> cpuMenuViewModel_;
    QPointer<KRPopUpSettingItemView> numOfTopProcessesView_;
};
