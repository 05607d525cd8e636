/*
 * Lets a category cell report a click without knowing who handles it.
 */
#pragma once

class KRLogCategoryEnabledCellView;
class QAbstractButton;

class KRLogCategoryEnabledCellViewDelegate {
public:
    virtual ~KRLogCategoryEnabledCellViewDelegate() = default;
    /* The button already has its new checked state when this is called. */
    virtual void logCategoryEnabledCellCheckButtonTapped(KRLogCategoryEnabledCellView* cell,
                                                         QAbstractButton* button) = 0;
};
