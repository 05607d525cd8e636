/*
 * Stored load info, possibly none, reaches the usage view only when updateUI runs, before its
 * redraw.
 */
#include "menubar/KRCPUUsageCell.h"

const bool KRCPUUsageCell::nibRegistered_ = registerSingleViewNib(&KRCPUUsageCell::usageView_);

KRCPUUsageCell::KRCPUUsageCell(KRConstructionKey key) : KRCollectionViewItem(key) {}

void KRCPUUsageCell::updateUI() {
    usageView_->setLoadInfo(loadInfo_);
    usageView_->updateUI();
}
