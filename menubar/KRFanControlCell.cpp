/*
 * Sizes the fan control section from the fan count and the mode, and passes the stored settings to
 * the panel in one go.
 */
#include "menubar/KRFanControlCell.h"

#include "core/data/KRSensorDataStore.h"

const bool KRFanControlCell::nibRegistered_ =
    registerSingleViewNib(&KRFanControlCell::fanControlView_);

KRFanControlCell::KRFanControlCell(KRConstructionKey key) : KRCollectionViewItem(key) {}

// One fan takes 157 in manual mode and 157 - 46 = 111 otherwise; two or more take 188 or 142. An
// empty list also gets the taller size, as only a count of exactly one is tested.
QSize KRFanControlCell::cellSizeWithData(const KRFanControlView::Sensors& fanSensors,
                                         unsigned mode) {
    const int height = fanSensors.size() == 1 ? 157 : 188;
    return QSize(280, mode == KRSensorDataStore::FanControlManual ? height
                                                                  : height - kManualUtilBoxHeight);
}

void KRFanControlCell::updateUI() {
    fanControlView_->setFanSensors(fanSensors_);
    fanControlView_->setFanSets(fanSets_);
    fanControlView_->setManualFanSet(manualFanSet_);
    fanControlView_->setControlMode(controlMode_);
    fanControlView_->setManualLinkEnabled(manualLinkEnabled_);
    // Held weakly, the delegate is passed as null once its owner has let it go.
    fanControlView_->setDelegate(delegate_.lock());
    fanControlView_->updateUI();
}
