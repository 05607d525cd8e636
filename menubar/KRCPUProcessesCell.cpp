/*
 * Registers the cell's nib during static initialization; the setter only stores processes, which
 * reach the view at updateUI.
 */
#include "menubar/KRCPUProcessesCell.h"

const bool KRCPUProcessesCell::nibRegistered_ =
    registerSingleViewNib(&KRCPUProcessesCell::topProcessesView_);

KRCPUProcessesCell::KRCPUProcessesCell(KRConstructionKey key) : KRCollectionViewItem(key) {}

void KRCPUProcessesCell::updateUI() {
    topProcessesView_->setTopProcesses(topProcesses_);
    topProcessesView_->updateUI();
}
