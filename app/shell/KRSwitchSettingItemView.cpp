/*
 * Puts a toggle switch into a setting row and passes its new state to the row's completion. Data
 * flows one way in each direction: setValue() drives the switch from code, and a click goes to the
 * completion.
 */
#include "app/shell/KRSwitchSettingItemView.h"

#include "platform/ui/KRNibRegistry.h"

const bool KRSwitchSettingItemView::nibRegistered_ =
    KRNibRegistry::shared().registerNib<KRSwitchSettingItemView>(
        QStringLiteral("KRSwitchSettingItemView"), &KRSwitchSettingItemView::loadNib);

KRSwitchSettingItemView::KRSwitchSettingItemView(KRConstructionKey key) : KRSettingItemView(key) {}

QWidget* KRSwitchSettingItemView::loadNib(KRSwitchSettingItemView& owner) {
    auto* toggle = new KRToggleSwitch;
    owner.valueSwitch_ = toggle;
    // Only the user's clicks reach the completion, never setValue().
    connect(toggle, &KRToggleSwitch::clicked, &owner,
            &KRSwitchSettingItemView::valueSwitchValueChanged);
    return rowNib(owner, toggle);
}

void KRSwitchSettingItemView::setValue(bool value) {
    value_ = value;
    if (valueSwitch_) {
        valueSwitch_->setChecked(value);
    }
}

void KRSwitchSettingItemView::valueSwitchValueChanged() {
    // The state is read from the switch because value_ is not updated by a click; it stays at the
    // last value set from code.
    if (completion_ && valueSwitch_) {
        completion_(valueSwitch_->isChecked());
    }
}
