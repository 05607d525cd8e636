#pragma once

#include "app/main/KRNotiCellView.h"
#include "app/main/KRNotiThresholdCellViewDelegate.h"
#include "app/shell/KRTextField.h"
#include "app/shell/KRTextFieldDelegate.h"
#include "platform/ui/KRDelegateHandle.h"

#include <QtCore/QPointer>

#include <memory>

// Column 3 of the alert rules table: the threshold, shown with its unit and typed as a whole
// number. Editing begins when the field gains the focus and ends with Return or when the field
// loses the focus, whether or not the text changed.
class KRNotiThresholdCellView : public KRNotiCellView, public KRTextFieldDelegate {
    Q_OBJECT
public:
    using Delegate = KRNotiThresholdCellViewDelegate;

    explicit KRNotiThresholdCellView(KRConstructionKey key);

    std::shared_ptr<KRNotiThresholdCellViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<KRNotiThresholdCellViewDelegate>& delegate) {
        delegate_ = delegate;
    }
    bool isEditing() const { return editing_; }

    // "<threshold> <unit>": the unit of the rule's sensor, or the long temperature unit for a
    // rule without one.
    void updateUI() override;

    // The field gained the focus: it shows the number alone, and the delegate hears that editing
    // began.
    void textFieldDidBecomeFirstResponder(KRTextField* field) override;
    // Editing ended: the rule takes the typed number and is armed again, the cell redraws and
    // the delegate stores the rule. Nothing happens while no editing is under way.
    void controlTextDidEndEditing();

    // The whole number the text begins with, after blanks and an optional sign ("85 °C" is 85);
    // 0 for text that does not begin with one.
    static int thresholdFromText(const QString& text);
    static QString unitForNotification(const KRNotification& notification);

    KRTextField* thresholdTextField() const { return thresholdTextField_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static QWidget* loadNib(KRNotiThresholdCellView& owner);
    static const bool nibRegistered_;

    std::weak_ptr<KRNotiThresholdCellViewDelegate> delegate_;
    QPointer<KRTextField> thresholdTextField_;
    bool editing_ = false;
    KRDelegateHandle delegateHandle_;
};
