#pragma once

#include "app/shell/KRTextFieldDelegate.h"

#include <QtCore/QString>
#include <QtWidgets/QLineEdit>

#include <memory>
#include <optional>

// A text field with the editing shortcuts of the design (the Command key is Ctrl here), sent to
// the focused widget or, failing that, up its parents, and a delegate told when it gains focus.
// It draws in the field style of the appearance, framed on any background.
class KRTextField : public QLineEdit {
    Q_OBJECT
public:
    enum class EditAction { Cut, Copy, Paste, Undo, Redo, SelectAll };

    explicit KRTextField(QWidget* parent = nullptr);

    std::shared_ptr<KRTextFieldDelegate> customDelegate() const { return customDelegate_.lock(); }
    void setCustomDelegate(const std::shared_ptr<KRTextFieldDelegate>& delegate) {
        customDelegate_ = delegate;
    }

    // The action of a key with exactly these modifiers (the keypad flag aside); none for others.
    static std::optional<EditAction> editActionForKey(Qt::KeyboardModifiers modifiers,
                                                      const QString& key);
    // The slot an action calls.
    static const char* selectorForAction(EditAction action);

    // True when the key's action found a widget that handles it; other keys and unhandled
    // actions go to the line edit.
    bool performKeyEquivalent(QKeyEvent* event);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    void takeFieldStyle();

    std::weak_ptr<KRTextFieldDelegate> customDelegate_;
};
