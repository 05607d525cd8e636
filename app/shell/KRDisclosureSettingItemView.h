#pragma once

#include "app/shell/KRSettingItemView.h"

#include <QtWidgets/QToolButton>

#include <functional>

// A setting row that leads on to more (a sheet, a page): a disclosure button; the completion
// gets the button.
class KRDisclosureSettingItemView : public KRSettingItemView {
    Q_OBJECT
public:
    using Completion = std::function<void(QAbstractButton* sender)>;

    explicit KRDisclosureSettingItemView(KRConstructionKey key);

    const Completion& completion() const { return completion_; }
    void setCompletion(Completion completion) { completion_ = std::move(completion); }

    QToolButton* disclosureButton() const { return disclosureButton_; }

private:
    static QWidget* loadNib(KRDisclosureSettingItemView& owner);
    void valueButtonTapped();

    static const bool nibRegistered_;
    Completion completion_;
    QPointer<QToolButton> disclosureButton_;
};
