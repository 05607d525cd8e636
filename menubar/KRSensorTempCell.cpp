/*
 * Passes the stored sensor to the value tile on each redraw.
 */
#include "menubar/KRSensorTempCell.h"

const bool KRSensorTempCell::nibRegistered_ = registerSingleViewNib(&KRSensorTempCell::tempView_);

KRSensorTempCell::KRSensorTempCell(KRConstructionKey key) : KRCollectionViewItem(key) {}

void KRSensorTempCell::setupUI() {
    // Drops any minimum height the tile carries.
    tempView_->setMinimumHeight(0);
}

void KRSensorTempCell::updateUI() {
    tempView_->setSensor(sensor_);
    tempView_->updateUI();
}
