/*
 * Holds one optional load sample for the per-core view; a newly set sample shows only after the
 * next updateUI.
 */
#include "menubar/KRCPUUsagePerCoreCell.h"

const bool KRCPUUsagePerCoreCell::nibRegistered_ =
    registerSingleViewNib(&KRCPUUsagePerCoreCell::usagePerCoreView_);

KRCPUUsagePerCoreCell::KRCPUUsagePerCoreCell(KRConstructionKey key) : KRCollectionViewItem(key) {}

void KRCPUUsagePerCoreCell::updateUI() {
    usagePerCoreView_->setLoadInfo(loadInfo_);
    usagePerCoreView_->updateUI();
}
