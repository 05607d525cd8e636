/*
 * Shows one fan set as a row and reports renaming and removal to a delegate, without changing the
 * set itself. The owner supplies the set, the number of sets and the mode, then calls updateUI(),
 * which derives the name and the remove button's state from them.
 */
#include "app/screens/KRFanSetCellView.h"

#include "app/screens/KRCellRow.h"
#include "app/screens/KRRemoveButton.h"
#include "core/data/KRFanSetEntity.h"
#include "core/data/KRSensorDataStore.h"
#include "platform/ui/KRNibRegistry.h"
#include "platform/ui/KRUIMetrics.h"

const bool KRFanSetCellView::nibRegistered_ = KRNibRegistry::shared().registerNib<KRFanSetCellView>(
    QStringLiteral("KRFanSetCellView"), &KRFanSetCellView::loadNib);

KRFanSetCellView::KRFanSetCellView(KRConstructionKey key) : KRTableCellView(key) {}

QWidget* KRFanSetCellView::loadNib(KRFanSetCellView& owner) {
    auto* root = new QWidget;
    QHBoxLayout* row = KRCellRow::install(root, 8, 6);
    owner.nameTextField_ = new QLineEdit(root);
    owner.nameTextField_->setFont(KRUIMetrics::systemFont(13));
    owner.nameTextField_->setFrame(false);
    owner.nameTextField_->setAttribute(Qt::WA_MacShowFocusRect, false);
    // A transparent base lets the row's own background show through the field.
    QPalette clear = owner.nameTextField_->palette();
    clear.setColor(QPalette::Base, Qt::transparent);
    owner.nameTextField_->setPalette(clear);
    owner.removeButton_ = new KRRemoveButton(root);
    row->addWidget(owner.nameTextField_, 1);
    row->addWidget(owner.removeButton_);
    return root;
}

void KRFanSetCellView::setupUI() {
    connect(nameTextField_, &QLineEdit::editingFinished, this,
            &KRFanSetCellView::nameTextFieldDidEndEditing);
    connect(removeButton_, &QToolButton::clicked, this, &KRFanSetCellView::removeButtonTapped);
}

// With two sets in manual mode, the manual set stays and the other may go; in another mode either
// may go. With one set the answer is false in any mode.
bool KRFanSetCellView::canRemove(qint64 fanSetsCount, unsigned controlMode, bool isManualFanSet) {
    return fanSetsCount > 1 &&
           !(controlMode == KRSensorDataStore::FanControlManual && isManualFanSet);
}

void KRFanSetCellView::updateUI() {
    const QString name = fanSet_ ? fanSet_->name() : QString();
    // A missing set or a null name shows "--", while an empty name stays empty. setText() also
    // clears the field's modified flag, so a redraw is not taken for typing.
    nameTextField_->setText(name.isNull() ? QStringLiteral("--") : name);
    removeButton_->setEnabled(
        canRemove(fanSetsCount_, controlMode_, fanSet_ && fanSet_->isManualFanSet()));
}

void KRFanSetCellView::nameTextFieldDidEndEditing() {
    // Return and the loss of focus both end editing; only a name the user changed is sent.
    if (!nameTextField_->isModified()) {
        return;
    }
    // Cleared before the delegate is called, so a second end of editing, even one caused by the
    // delegate's own work, does not send the name again.
    nameTextField_->setModified(false);
    if (const auto listener = delegate()) {
        listener->fanSetCellViewShouldChangeName(nameTextField_->text(), fanSet_);
    }
}

// Does not test canRemove() again: updateUI() disables the button where removal is barred, and a
// disabled button sends no clicks.
void KRFanSetCellView::removeButtonTapped() {
    if (const auto listener = delegate()) {
        listener->fanSetCellViewShouldRemoveFanSet(fanSet_);
    }
}
