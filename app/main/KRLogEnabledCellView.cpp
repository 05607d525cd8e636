/*
 * Builds the check box that category and sensor cells share and shows the logging state in it.
 * Setters on the cell just store values; updateUI carries them to the box.
 */
#include "app/main/KRLogEnabledCellView.h"

#include "core/data/KRThemeManager.h"
#include "platform/ui/KRPalette.h"

#include <QtWidgets/QHBoxLayout>

KRLogEnabledCellView::KRLogEnabledCellView(KRConstructionKey key) : KRTableCellView(key) {}

// Run by the subclasses' registered loaders; it sets checkButton_, which updateUI uses without a
// null check.
QWidget* KRLogEnabledCellView::checkButtonRow(KRLogEnabledCellView& owner) {
    auto* root = new QWidget;
    auto* row = new QHBoxLayout(root);
    row->setContentsMargins(6, 0, 6, 0);
    owner.checkButton_ = new QCheckBox(root);
    row->addWidget(owner.checkButton_, 0, Qt::AlignLeft | Qt::AlignVCenter);
    // Only the user's clicks, never a state set from code.
    connect(owner.checkButton_, &QCheckBox::clicked, &owner,
            &KRLogEnabledCellView::checkButtonTapped);
    return root;
}

void KRLogEnabledCellView::updateUI() {
    // The appearance is read on each update, so a switch between light and dark shows after the
    // next one.
    checkButton_->setPalette(KRPalette::fieldPaletteForAppearance(KRThemeManager::isDarkMode()));
    checkButton_->setEnabled(loggingEnabled_);
    checkButton_->setChecked(isActive_);
}
