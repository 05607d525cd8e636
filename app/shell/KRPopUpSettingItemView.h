#pragma once

#include "app/shell/KRSettingItemView.h"

#include <QtCore/QStringList>
#include <QtWidgets/QComboBox>

#include <functional>

// A setting row with a pop-up list; the completion gets the index of the item the user chose.
class KRPopUpSettingItemView : public KRSettingItemView {
    Q_OBJECT
public:
    using Completion = std::function<void(qint64 selectedIndex)>;

    explicit KRPopUpSettingItemView(KRConstructionKey key);

    const QStringList& values() const { return values_; }
    // Replaces the items, one per value, in order.
    void setValues(const QStringList& values);
    qint64 selectedIndex() const { return selectedIndex_; }
    // Stores the index; selects that item only when there is one (otherwise the selection stays).
    void setSelectedIndex(qint64 selectedIndex);
    const Completion& completion() const { return completion_; }
    void setCompletion(Completion completion) { completion_ = std::move(completion); }

    QComboBox* valuePopUpButton() const { return valuePopUpButton_; }

private:
    static QWidget* loadNib(KRPopUpSettingItemView& owner);
    void valuePopUpButtonTapped(int index);

    static const bool nibRegistered_;
    QStringList values_;
    qint64 selectedIndex_ = 0;
    Completion completion_;
    QPointer<QComboBox> valuePopUpButton_;
};
