#pragma once

class KRNotiSensorCellView;

class KRNotiSensorCellViewDelegate {
public:
    virtual ~KRNotiSensorCellViewDelegate() = default;
    // The index of the pop-up's chosen entry.
    virtual void notiSensorCellViewDidUpdateSensorAtIndex(KRNotiSensorCellView* cell,
                                                          int index) = 0;
};
