/*
 * Shows the load averages in a collection item by wrapping an average view: values are stored in
 * the cell and reach the view only on updateUI.
 */
#include "app/screens/KRCPUAverageCell.h"

#include "platform/ui/KRNibRegistry.h"

const bool KRCPUAverageCell::nibRegistered_ = KRNibRegistry::shared().registerNib<KRCPUAverageCell>(
    QStringLiteral("KRCPUAverageCell"), &KRCPUAverageCell::loadNib);

KRCPUAverageCell::KRCPUAverageCell(KRConstructionKey key) : KRCollectionViewItem(key) {}

QWidget* KRCPUAverageCell::loadNib(KRCPUAverageCell& owner) {
    auto view = KRTwoPhase::make<KRCPUAverageView>();
    // Keeps a guarded pointer before release passes ownership to the caller.
    owner.averageView_ = view.get();
    return view.release();
}

void KRCPUAverageCell::updateUI() {
    averageView_->setLoadValues(loadValues_);
    averageView_->updateUI();
}
