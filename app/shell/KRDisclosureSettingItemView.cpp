/*
 * Builds the row's flat right-arrow button when the nib is loaded and calls the stored completion
 * with that button on a click.
 */
#include "app/shell/KRDisclosureSettingItemView.h"

#include "platform/ui/KRNibRegistry.h"

const bool KRDisclosureSettingItemView::nibRegistered_ =
    KRNibRegistry::shared().registerNib<KRDisclosureSettingItemView>(
        QStringLiteral("KRDisclosureSettingItemView"), &KRDisclosureSettingItemView::loadNib);

KRDisclosureSettingItemView::KRDisclosureSettingItemView(KRConstructionKey key)
    : KRSettingItemView(key) {}

QWidget* KRDisclosureSettingItemView::loadNib(KRDisclosureSettingItemView& owner) {
    auto* button = new QToolButton;
    button->setArrowType(Qt::RightArrow);
    button->setAutoRaise(true);
    owner.disclosureButton_ = button;
    connect(button, &QToolButton::clicked, &owner, &KRDisclosureSettingItemView::valueButtonTapped);
    return rowNib(owner, button);
}

void KRDisclosureSettingItemView::valueButtonTapped() {
    // Calling an empty std::function throws, so a click with no completion set has to stop here.
    if (completion_) {
        completion_(disclosureButton_);
    }
}
