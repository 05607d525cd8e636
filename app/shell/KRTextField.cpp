/*
 * Maps editing shortcuts to slot names and calls the slot on the focused widget or the nearest
 * parent that has it. A key passes through here twice: event() first claims it as a shortcut
 * override, then keyPressEvent() carries it out through performKeyEquivalent(). Both ask
 * editActionForKey(), so the keys claimed and the keys acted on stay the same. The field also
 * renews its palette with the application's and tells its delegate of focus.
 */
#include "app/shell/KRTextField.h"

#include "core/data/KRThemeManager.h"
#include "platform/ui/KRPalette.h"

#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>

KRTextField::KRTextField(QWidget* parent) : QLineEdit(parent) {
    takeFieldStyle();
}

void KRTextField::takeFieldStyle() {
    setPalette(KRPalette::fieldPaletteForAppearance(KRThemeManager::isDarkMode()));
}

std::optional<KRTextField::EditAction>
KRTextField::editActionForKey(Qt::KeyboardModifiers modifiers, const QString& key) {
    // Modifiers are compared as a whole, so Ctrl+Shift+C gives no action, while Ctrl+Shift+Z is
    // redo and Ctrl+Z undo.
    const Qt::KeyboardModifiers flags = modifiers & ~Qt::KeypadModifier;
    const QString lower = key.toLower();
    if (flags == Qt::ControlModifier) {
        if (lower == u"x") {
            return EditAction::Cut;
        }
        if (lower == u"c") {
            return EditAction::Copy;
        }
        if (lower == u"v") {
            return EditAction::Paste;
        }
        if (lower == u"z") {
            return EditAction::Undo;
        }
        if (lower == u"a") {
            return EditAction::SelectAll;
        }
    } else if (flags == (Qt::ControlModifier | Qt::ShiftModifier) && lower == u"z") {
        return EditAction::Redo;
    }
    return std::nullopt;
}

const char* KRTextField::selectorForAction(EditAction action) {
    switch (action) {
    case EditAction::Cut:
        return "cut";
    case EditAction::Copy:
        return "copy";
    case EditAction::Paste:
        return "paste";
    case EditAction::Undo:
        return "undo";
    case EditAction::Redo:
        return "redo";
    case EditAction::SelectAll:
        return "selectAll";
    }
    return "";
}

namespace {

// The key without the modifiers: Shift turns the text of letter keys upper case, and Ctrl
// turns it into a control character, so letters are read from the key code.
QString keyCharacters(const QKeyEvent& event) {
    if (event.key() >= Qt::Key_A && event.key() <= Qt::Key_Z) {
        // Letter key codes run in alphabetical order: Key_V is 21 after Key_A, which gives "v".
        return QString(QChar(u'a' + (event.key() - Qt::Key_A)));
    }
    return event.text();
}

} // namespace

bool KRTextField::performKeyEquivalent(QKeyEvent* event) {
    if (event->type() != QEvent::KeyPress) {
        return false;
    }
    const auto action = editActionForKey(event->modifiers(), keyCharacters(*event));
    if (!action) {
        return false;
    }
    const char* selector = selectorForAction(*action);
    // Starts at the focused widget, which need not be this field; the field itself is the start
    // when nothing has focus.
    QWidget* responder = QApplication::focusWidget() ? QApplication::focusWidget() : this;
    for (; responder; responder = responder->parentWidget()) {
        const QMetaObject* meta = responder->metaObject();
        const QByteArray signature = QByteArray(selector) + "()";
        // Looks the slot up by its signature without arguments, such as "cut()", before calling it
        // by its bare name. A widget lacking it is passed over without a failed call.
        if (meta->indexOfMethod(signature.constData()) >= 0) {
            // A direct call, so the action is finished before the key event is accepted.
            return QMetaObject::invokeMethod(responder, selector, Qt::DirectConnection);
        }
    }
    return false;
}

bool KRTextField::event(QEvent* event) {
    // Claims the shortcut before a window's shortcuts see it, so the field's own action runs.
    if (event->type() == QEvent::ShortcutOverride &&
        editActionForKey(static_cast<QKeyEvent*>(event)->modifiers(),
                         keyCharacters(*static_cast<QKeyEvent*>(event)))) {
        event->accept();
        return true;
    }
    const bool handled = QLineEdit::event(event);
    // The appearance changed: the field's own palette follows the application's.
    if (event->type() == QEvent::ApplicationPaletteChange) {
        // Setting the field's palette sends it a different event, PaletteChange, so this does not
        // call itself again.
        takeFieldStyle();
    }
    return handled;
}

void KRTextField::keyPressEvent(QKeyEvent* event) {
    if (performKeyEquivalent(event)) {
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void KRTextField::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    // The locked pointer keeps the delegate alive during the call; a delegate already gone is
    // skipped.
    if (auto delegate = customDelegate()) {
        delegate->textFieldDidBecomeFirstResponder(this);
    }
}
