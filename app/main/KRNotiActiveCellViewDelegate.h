/*
 * Tells the owner of a check box cell that its box was clicked, after the cell has set the new
 * state on its rule.
 */
#pragma once

class KRNotiActiveCellView;
class QAbstractButton;

class KRNotiActiveCellViewDelegate {
public:
    virtual ~KRNotiActiveCellViewDelegate() = default;
    virtual void notiActiveCellViewCheckButtonTapped(KRNotiActiveCellView* cell,
                                                     QAbstractButton* button) = 0;
};
