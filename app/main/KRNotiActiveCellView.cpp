/*
 * Shows whether a rule is on as a check box and writes a click back to that rule. The nib loader
 * builds the box, updateUI fills it from the rule, and a tap changes the rule before the delegate
 * hears of it.
 */
#include "app/main/KRNotiActiveCellView.h"

#include "core/data/KRNotification.h"
#include "platform/ui/KRNibRegistry.h"

const bool KRNotiActiveCellView::nibRegistered_ =
    KRNibRegistry::shared().registerNib<KRNotiActiveCellView>(
        QStringLiteral("KRNotiActiveCellView"), &KRNotiActiveCellView::loadNib);

KRNotiActiveCellView::KRNotiActiveCellView(KRConstructionKey key) : KRNotiCellView(key) {}

QWidget* KRNotiActiveCellView::loadNib(KRNotiActiveCellView& owner) {
    owner.checkButton_ = new QCheckBox;
    // Qt does not emit clicked for setChecked, so filling the box in updateUI never writes to the
    // rule.
    connect(owner.checkButton_, &QCheckBox::clicked, &owner,
            &KRNotiActiveCellView::checkButtonTapped);
    return controlRow(owner.checkButton_, Qt::AlignHCenter, false);
}

void KRNotiActiveCellView::updateUI() {
    updateFieldPalette(checkButton_);
    checkButton_->setChecked(notification() && notification()->active());
}

void KRNotiActiveCellView::checkButtonTapped() {
    if (notification()) {
        notification()->setActive(checkButton_->isChecked());
    }
    if (const auto listener = delegate()) {
        listener->notiActiveCellViewCheckButtonTapped(this, checkButton_);
    }
}
