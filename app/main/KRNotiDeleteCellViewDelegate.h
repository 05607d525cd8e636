/*
 * Tells the owner of a delete cell that its button was clicked; the rule to remove is the one the
 * cell holds.
 */
#pragma once

class KRNotiDeleteCellView;
class QAbstractButton;

class KRNotiDeleteCellViewDelegate {
public:
    virtual ~KRNotiDeleteCellViewDelegate() = default;
    virtual void notiDeleteCellViewDeleteButtonTapped(KRNotiDeleteCellView* cell,
                                                      QAbstractButton* button) = 0;
};
