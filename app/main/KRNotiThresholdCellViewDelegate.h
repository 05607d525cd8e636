/*
 * Tells the owner of a threshold cell when typing begins and when it has ended, the latter after
 * the rule has taken the number.
 */
#pragma once

class KRNotiThresholdCellView;

class KRNotiThresholdCellViewDelegate {
public:
    virtual ~KRNotiThresholdCellViewDelegate() = default;
    virtual void notiThresholdCellViewDidBeginEditing(KRNotiThresholdCellView* cell) = 0;
    virtual void notiThresholdCellViewDidEndEditing(KRNotiThresholdCellView* cell) = 0;
};
