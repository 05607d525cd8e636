/*
 * Sizes a category's cell from its sensor count alone; the setters only store values, which reach
 * the list view when updateUI runs.
 */
#include "menubar/KRSensorListCell.h"

const bool KRSensorListCell::nibRegistered_ = registerSingleViewNib(&KRSensorListCell::listView_);

KRSensorListCell::KRSensorListCell(KRConstructionKey key) : KRCollectionViewItem(key) {}

QSize KRSensorListCell::cellSizeWithData(const Sensors& sensors) {
    return QSize(280, KRSensorListView::kMenuRowHeight * int(sensors.size()) +
                          KRSensorListView::kMenuChromeHeight);
}

void KRSensorListCell::updateUI() {
    listView_->setHeaderTitle(headerTitle_);
    listView_->setSensors(sensors_);
    listView_->setSelectedSensor(selectedSensor_);
    // Null once the delegate is gone, since the cell holds it weakly.
    listView_->setDelegate(delegate_.lock());
    listView_->updateUI();
}
