/*
 * Puts a combo box into a setting row and passes the user's choice to the row's completion. The
 * row keeps its own copy of the values and the index next to those in the box. Call setValues()
 * before setSelectedIndex(), since the index is checked against the values held at that moment.
 */
#include "app/shell/KRPopUpSettingItemView.h"

#include "platform/ui/KRNibRegistry.h"

const bool KRPopUpSettingItemView::nibRegistered_ =
    KRNibRegistry::shared().registerNib<KRPopUpSettingItemView>(
        QStringLiteral("KRPopUpSettingItemView"), &KRPopUpSettingItemView::loadNib);

KRPopUpSettingItemView::KRPopUpSettingItemView(KRConstructionKey key) : KRSettingItemView(key) {}

QWidget* KRPopUpSettingItemView::loadNib(KRPopUpSettingItemView& owner) {
    auto* popUp = new QComboBox;
    popUp->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    owner.valuePopUpButton_ = popUp;
    // activated() comes from the user only; filling and selecting from code stay silent.
    connect(popUp, &QComboBox::activated, &owner, &KRPopUpSettingItemView::valuePopUpButtonTapped);
    return rowNib(owner, popUp);
}

void KRPopUpSettingItemView::setValues(const QStringList& values) {
    values_ = values;
    if (valuePopUpButton_) {
        // Clearing drops the selection and refilling selects the first item, while selectedIndex_
        // keeps its old number; set the index again after new values.
        valuePopUpButton_->clear();
        valuePopUpButton_->addItems(values);
    }
}

void KRPopUpSettingItemView::setSelectedIndex(qint64 selectedIndex) {
    selectedIndex_ = selectedIndex;
    if (valuePopUpButton_ && selectedIndex >= 0 && selectedIndex < values_.size()) {
        valuePopUpButton_->setCurrentIndex(static_cast<int>(selectedIndex));
    }
}

// Leaves selectedIndex_ alone: it holds the last index set from code, not the user's choice.
void KRPopUpSettingItemView::valuePopUpButtonTapped(int index) {
    if (completion_) {
        completion_(index);
    }
}
