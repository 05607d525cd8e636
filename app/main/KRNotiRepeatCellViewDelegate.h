#pragma once

class KRNotiRepeatCellView;

class KRNotiRepeatCellViewDelegate {
public:
    virtual ~KRNotiRepeatCellViewDelegate() = default;
    // The repeat mode the user chose, which the cell has set on its rule.
    virtual void notiRepeatCellViewDidChangeRepeatMode(KRNotiRepeatCellView* cell, int index) = 0;
};
