/*
 * Shows one numbered condition with its remove button and passes a tap on to a delegate. The owner
 * sets index, count, mode and condition and then calls updateUI, which derives the name and the
 * button's state from them. The cell itself removes nothing.
 */
#include "app/screens/KRFanConditionCellView.h"

#include "app/screens/KRCellRow.h"
#include "app/screens/KRRemoveButton.h"
#include "core/data/KRLocalized.h"
#include "core/data/KRSensorDataStore.h"
#include "platform/ui/KRNibRegistry.h"

const bool KRFanConditionCellView::nibRegistered_ =
    KRNibRegistry::shared().registerNib<KRFanConditionCellView>(
        QStringLiteral("KRFanConditionCellView"), &KRFanConditionCellView::loadNib);

KRFanConditionCellView::KRFanConditionCellView(KRConstructionKey key) : KRTableCellView(key) {}

QWidget* KRFanConditionCellView::loadNib(KRFanConditionCellView& owner) {
    auto* root = new QWidget;
    QHBoxLayout* row = KRCellRow::install(root, 10, 6);
    owner.nameTextField_ = KRCellRow::textField(root);
    owner.removeButton_ = new KRRemoveButton(root);
    row->addWidget(owner.nameTextField_, 1);
    row->addWidget(owner.removeButton_);
    return root;
}

void KRFanConditionCellView::setupUI() {
    connect(removeButton_, &QToolButton::clicked, this,
            &KRFanConditionCellView::removeButtonTapped);
}

// With automatic boost stored, 1 condition gives false and 2 give true; in another mode even a
// single condition may go.
bool KRFanConditionCellView::canRemove(qint64 fanConditionsCount, unsigned controlMode) {
    return !(fanConditionsCount <= 1 && controlMode == KRSensorDataStore::FanControlAuto);
}

void KRFanConditionCellView::updateUI() {
    // The stored index starts at 0 and the shown number at 1, so index 0 is named with 1.
    nameTextField_->setText(KRLocalized::format(
        QStringLiteral("fan-control-screen-condition-name-format"), {index_ + 1}));
    removeButton_->setEnabled(canRemove(fanConditionsCount_, controlMode_));
}

void KRFanConditionCellView::removeButtonTapped() {
    // The delegate is held weakly; locking it keeps it alive during the call, and a tap after its
    // end does nothing.
    if (const auto listener = delegate()) {
        listener->fanConditionCellViewShouldRemoveFanCondition(fanCondition_);
    }
}
