#pragma once

#include "app/main/KRNotiActiveCellViewDelegate.h"
#include "app/main/KRNotiCellView.h"

#include <QtCore/QPointer>
#include <QtWidgets/QCheckBox>

#include <memory>

// Column 0 of the alert rules table: whether the rule is on.
class KRNotiActiveCellView : public KRNotiCellView {
    Q_OBJECT
public:
    using Delegate = KRNotiActiveCellViewDelegate;

    explicit KRNotiActiveCellView(KRConstructionKey key);

    std::shared_ptr<KRNotiActiveCellViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<KRNotiActiveCellViewDelegate>& delegate) {
        delegate_ = delegate;
    }

    // The box is ticked exactly while the rule is on.
    void updateUI() override;
    // The user's click: the rule is on exactly when the box is ticked; the delegate stores it.
    void checkButtonTapped();

    QCheckBox* checkButton() const { return checkButton_; }

private:
    static QWidget* loadNib(KRNotiActiveCellView& owner);
    static const bool nibRegistered_;

    std::weak_ptr<KRNotiActiveCellViewDelegate> delegate_;
    QPointer<QCheckBox> checkButton_;
};
