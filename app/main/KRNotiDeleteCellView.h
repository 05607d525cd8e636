/*
 * Declares a cell with one button and a weak link to its delegate. The nib loader makes the button
 * and connects it to the tap handler.
 */
#pragma once

#include "app/main/KRNotiCellView.h"
#include "app/main/KRNotiDeleteCellViewDelegate.h"

#include <QtCore/QPointer>
#include <QtWidgets/QToolButton>

#include <memory>

// Column 5 of the alert rules table: the button that removes the rule, without asking.
class KRNotiDeleteCellView : public KRNotiCellView {
    Q_OBJECT
public:
    using Delegate = KRNotiDeleteCellViewDelegate;

    explicit KRNotiDeleteCellView(KRConstructionKey key);

    // Null when no delegate was set or it has gone; otherwise the result keeps the delegate alive
    // while the caller holds it.
    std::shared_ptr<KRNotiDeleteCellViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<KRNotiDeleteCellViewDelegate>& delegate) {
        delegate_ = delegate;
    }

    void deleteButtonTapped();

    QToolButton* deleteButton() const { return deleteButton_; }

private:
    static QWidget* loadNib(KRNotiDeleteCellView& owner);
    static const bool nibRegistered_;

    std::weak_ptr<KRNotiDeleteCellViewDelegate> delegate_;
    // Becomes null by itself when the button is destroyed.
    QPointer<QToolButton> deleteButton_;
};
