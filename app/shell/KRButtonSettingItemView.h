/*
 * Gives a setting row a push button whose title can be changed and whose clicks run a replaceable
 * callback.
 */
#pragma once

#include "app/shell/KRSettingItemView.h"

#include <QtWidgets/QPushButton>

#include <functional>

// A setting row with a push button; the completion gets the button.
class KRButtonSettingItemView : public KRSettingItemView {
    Q_OBJECT
public:
    using Completion = std::function<void(QAbstractButton* sender)>;

    explicit KRButtonSettingItemView(KRConstructionKey key);

    const QString& buttonTitle() const { return buttonTitle_; }
    void setButtonTitle(const QString& buttonTitle);
    const Completion& completion() const { return completion_; }
    void setCompletion(Completion completion) { completion_ = std::move(completion); }

    QPushButton* valueButton() const { return valueButton_; }

private:
    static QWidget* loadNib(KRButtonSettingItemView& owner);
    void valueButtonTapped();

    // Here for its initialiser, which registers loadNib under the class name while statics are set
    // up.
    static const bool nibRegistered_;
    QString buttonTitle_;
    Completion completion_;
    // Does not own the button: it becomes null when the button is destroyed.
    QPointer<QPushButton> valueButton_;
};
