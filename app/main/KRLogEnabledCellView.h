#pragma once

#include "app/shell/KRTableCellView.h"

#include <QtCore/QPointer>
#include <QtWidgets/QCheckBox>

// What the check-box cells of the logging screen's outline share: the box, ticked while the row
// is logged and usable while logging is on.
class KRLogEnabledCellView : public KRTableCellView {
    Q_OBJECT
public:
    explicit KRLogEnabledCellView(KRConstructionKey key);

    // Whether logging is on, which the box follows (the widget itself stays enabled).
    bool loggingEnabled() const { return loggingEnabled_; }
    void setLoggingEnabled(bool enabled) { loggingEnabled_ = enabled; }
    bool isActive() const { return isActive_; }
    void setIsActive(bool isActive) { isActive_ = isActive; }

    void updateUI() override;
    // The user's click, for the row's delegate.
    virtual void checkButtonTapped() = 0;

    QCheckBox* checkButton() const { return checkButton_; }

protected:
    static QWidget* checkButtonRow(KRLogEnabledCellView& owner);

private:
    bool loggingEnabled_ = false;
    bool isActive_ = false;
    QPointer<QCheckBox> checkButton_;
};
