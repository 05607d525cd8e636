#include "app/shell/KRButtonSettingItemView.h"

#include "platform/ui/KRNibRegistry.h"
#include "platform/ui/KRPushButton.h"

const bool KRButtonSettingItemView::nibRegistered_ =
    KRNibRegistry::shared().registerNib<KRButtonSettingItemView>(
        QStringLiteral("KRButtonSettingItemView"), &KRButtonSettingItemView::loadNib);

KRButtonSettingItemView::KRButtonSettingItemView(KRConstructionKey key) : KRSettingItemView(key) {}

QWidget* KRButtonSettingItemView::loadNib(KRButtonSettingItemView& owner) {
    auto* button = new KRPushButton;
    owner.valueButton_ = button;
    connect(button, &QPushButton::clicked, &owner, &KRButtonSettingItemView::valueButtonTapped);
    return rowNib(owner, button);
}

void KRButtonSettingItemView::setButtonTitle(const QString& buttonTitle) {
    buttonTitle_ = buttonTitle;
    // The title is kept either way; the button is there once loadNib has run, and the QPointer
    // turns null when it is destroyed.
    if (valueButton_) {
        valueButton_->setText(buttonTitle);
    }
}

void KRButtonSettingItemView::valueButtonTapped() {
    if (completion_) {
        completion_(valueButton_);
    }
}
