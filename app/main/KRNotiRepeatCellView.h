#pragma once

#include "app/main/KRNotiCellView.h"
#include "app/main/KRNotiRepeatCellViewDelegate.h"

#include <QtCore/QPointer>
#include <QtCore/QStringList>
#include <QtWidgets/QComboBox>

#include <memory>

// Column 4 of the alert rules table: how often the rule repeats while it holds; entry i is
// repeat mode i.
class KRNotiRepeatCellView : public KRNotiCellView {
    Q_OBJECT
public:
    using Delegate = KRNotiRepeatCellViewDelegate;

    explicit KRNotiRepeatCellView(KRConstructionKey key);

    std::shared_ptr<KRNotiRepeatCellViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<KRNotiRepeatCellViewDelegate>& delegate) {
        delegate_ = delegate;
    }

    // The six localised entries, the rule's mode selected.
    void updateUI() override;
    // The user's choice: the rule takes the mode, is armed again, and the delegate stores it.
    void popUpButtonTapped(int index);

    // The localisation keys of the entries, by repeat mode.
    static const QStringList& repeatModeKeys();

    QComboBox* popUpButton() const { return popUpButton_; }

private:
    static QWidget* loadNib(KRNotiRepeatCellView& owner);
    static const bool nibRegistered_;

    std::weak_ptr<KRNotiRepeatCellViewDelegate> delegate_;
    QPointer<QComboBox> popUpButton_;
};
