#pragma once

#include "app/main/KRDropdownSettingCellDelegate.h"
#include "app/shell/KRTableCellView.h"
#include "core/data/KRDropdownItem.h"
#include "platform/ui/KRToggleSwitch.h"

#include <QtCore/QPointer>
#include <QtWidgets/QLabel>

#include <memory>

// One section of the drop-down editor: its switch, its name and, when it may move, a drag handle.
class KRDropdownSettingCell : public KRTableCellView {
    Q_OBJECT
public:
    explicit KRDropdownSettingCell(KRConstructionKey key);

    const KRDropdownItem& dropdownItem() const { return dropdownItem_; }
    void setDropdownItem(const KRDropdownItem& item) { dropdownItem_ = item; }
    std::shared_ptr<KRDropdownSettingCellDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<KRDropdownSettingCellDelegate>& delegate) {
        delegate_ = delegate;
    }

    // The section's name: the texts of the built-in sections, a sensor category's name, else the
    // item's title; "--" when there is none.
    static QString nameForItem(const KRDropdownItem& item);

    void updateUI() override;
    // The user's change: the item takes the switch's state, then the delegate is told.
    void switchControlValueChanged();

    KRToggleSwitch* switchControl() const { return switchControl_; }
    QLabel* nameTextField() const { return nameTextField_; }
    QLabel* reorganizeImageView() const { return reorganizeImageView_; }

private:
    static QWidget* loadNib(KRDropdownSettingCell& owner);

    static const bool nibRegistered_;
    KRDropdownItem dropdownItem_;
    std::weak_ptr<KRDropdownSettingCellDelegate> delegate_;
    QPointer<KRToggleSwitch> switchControl_;
    QPointer<QLabel> nameTextField_;
    QPointer<QLabel> reorganizeImageView_;
};
