/*
 * Keeps the graph's samples until updateUI, which must pass them to the view before asking it to
 * redraw.
 */
#include "menubar/KRCPUUsageGraphCell.h"

const bool KRCPUUsageGraphCell::nibRegistered_ =
    registerSingleViewNib(&KRCPUUsageGraphCell::usageGraphView_);

KRCPUUsageGraphCell::KRCPUUsageGraphCell(KRConstructionKey key) : KRCollectionViewItem(key) {}

void KRCPUUsageGraphCell::updateUI() {
    usageGraphView_->setLoadInfoItems(loadInfoItems_);
    usageGraphView_->updateUI();
}
