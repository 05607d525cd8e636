#pragma once

#include "app/shell/KRSettingItemView.h"
#include "platform/ui/KRToggleSwitch.h"

#include <functional>

// A setting row with an on/off switch; the completion gets the state the user switched to.
class KRSwitchSettingItemView : public KRSettingItemView {
    Q_OBJECT
public:
    using Completion = std::function<void(bool value)>;

    explicit KRSwitchSettingItemView(KRConstructionKey key);

    bool value() const { return value_; }
    // Sets the switch without calling the completion.
    void setValue(bool value);
    const Completion& completion() const { return completion_; }
    void setCompletion(Completion completion) { completion_ = std::move(completion); }

    KRToggleSwitch* valueSwitch() const { return valueSwitch_; }

private:
    static QWidget* loadNib(KRSwitchSettingItemView& owner);
    void valueSwitchValueChanged();

    static const bool nibRegistered_;
    bool value_ = false;
    Completion completion_;
    QPointer<KRToggleSwitch> valueSwitch_;
};
