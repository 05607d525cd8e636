/*
 * Records a key combination and keeps it as text in the associated defaults key; the widget holds
 * no copy, so painting and clicking read the stored value anew. A click starts recording, which
 * grabs the keyboard, and event() then sends key presses to handleKeyPress(). That method ends the
 * recording before it hands the text to recordShortcut() or clearShortcut(). Until
 * associateUserDefaultsKey() has been given a non-empty key, nothing is stored or cleared.
 */
#include "platform/ui/KRShortcutRecorder.h"

#include "platform/foundation/KRUserDefaults.h"
#include "platform/hotkeys/KRKeyShortcut.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QApplication>

namespace {

constexpr double kClearButtonSize = 14;

bool isModifierKey(int key) {
    switch (key) {
    case Qt::Key_Control:
    case Qt::Key_Shift:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
        return true;
    default:
        return false;
    }
}

// Drops flags such as the keypad one, so that they neither count as a held modifier nor reach the
// shortcut's text.
Qt::KeyboardModifiers shortcutModifiers(Qt::KeyboardModifiers modifiers) {
    return modifiers &
           (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier | Qt::MetaModifier);
}

} // namespace

KRShortcutRecorder::KRShortcutRecorder(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::ClickFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void KRShortcutRecorder::associateUserDefaultsKey(KRUserDefaults& defaults, const QString& key) {
    defaults_ = &defaults;
    key_ = key;
    update();
}

QString KRShortcutRecorder::shortcutText() const {
    if (!defaults_ || key_.isEmpty()) {
        return QString();
    }
    const QString text = defaults_->stringForKey(key_);
    // An empty stored string is turned into a null one, because callers test isNull() to learn
    // whether there is a shortcut.
    return text.isEmpty() ? QString() : text;
}

void KRShortcutRecorder::setPlaceholderTexts(const QString& empty, const QString& recording) {
    emptyText_ = empty;
    recordingText_ = recording;
    update();
}

QSize KRShortcutRecorder::sizeHint() const {
    return QSize(170, 24);
}

// The grab brings key presses here even if another widget would get them. It must be paired with
// stopRecording(), which releases it.
void KRShortcutRecorder::startRecording() {
    recording_ = true;
    heldModifiers_ = {};
    setFocus(Qt::MouseFocusReason);
    grabKeyboard();
    update();
}

void KRShortcutRecorder::stopRecording() {
    // Focus loss, clicks and keys may all end a recording, and some of them after it has ended.
    // The test makes a second call do nothing.
    if (recording_) {
        recording_ = false;
        releaseKeyboard();
        update();
    }
}

// The validator runs before anything is written, so a refusal leaves the stored text alone. It is
// the null string that accepts: an empty but non-null message still refuses.
bool KRShortcutRecorder::recordShortcut(const QString& text) {
    if (!defaults_ || key_.isEmpty() || !KRKeyShortcut::isGlobalShortcut(text)) {
        return false;
    }
    if (validator_) {
        const QString message = validator_(text);
        if (!message.isNull()) {
            emit shortcutRefused(message);
            return false;
        }
    }
    defaults_->setObject(text, key_);
    update();
    emit shortcutChanged(text);
    return true;
}

void KRShortcutRecorder::clearShortcut() {
    // With nothing stored there is no change to report, so shortcutChanged is not emitted.
    if (!defaults_ || key_.isEmpty() || shortcutText().isNull()) {
        return;
    }
    defaults_->removeObject(key_);
    update();
    emit shortcutChanged(QString());
}

// "Ctrl+Meta+K" becomes "Ctrl+Super+K". A shortcut on the plus key survives: "Ctrl++" splits into
// "Ctrl" and two empty parts, which join to "Ctrl++" again.
QString KRShortcutRecorder::displayText(const QString& text) {
    QStringList parts = text.split(QLatin1Char('+'));
    for (QString& part : parts) {
        if (part.compare(QLatin1String("Meta"), Qt::CaseInsensitive) == 0) {
            part = QStringLiteral("Super");
        }
    }
    return parts.join(QLatin1Char('+'));
}

bool KRShortcutRecorder::handleKeyPress(QKeyEvent* event) {
    const int key = event->key();
    const Qt::KeyboardModifiers modifiers = shortcutModifiers(event->modifiers());
    // A modifier alone is not a shortcut yet. It is kept for paintEvent(), which shows what is
    // held so far.
    if (isModifierKey(key)) {
        heldModifiers_ = modifiers;
        update();
        return true;
    }
    // Escape, Backspace and Delete have their special meaning without modifiers; with Ctrl held,
    // for example, they go on to the shortcut test below.
    if (!modifiers && key == Qt::Key_Escape) {
        stopRecording();
        return true;
    }
    if (!modifiers && (key == Qt::Key_Backspace || key == Qt::Key_Delete)) {
        stopRecording();
        clearShortcut();
        return true;
    }
    const QString text = KRKeyShortcut::textForKey(key, modifiers);
    // A plain key would stop typing everywhere: the recorder waits for a real shortcut.
    if (!KRKeyShortcut::isGlobalShortcut(text)) {
        return true;
    }
    // Recording ends first, so whoever hears shortcutChanged or shortcutRefused finds
    // isRecording() false and the keyboard released.
    stopRecording();
    recordShortcut(text);
    return true;
}

bool KRShortcutRecorder::event(QEvent* event) {
    if (recording_) {
        switch (event->type()) {
        case QEvent::ShortcutOverride:
            // The application's own shortcuts wait while a shortcut is recorded.
            event->accept();
            return true;
        case QEvent::KeyPress:
            return handleKeyPress(static_cast<QKeyEvent*>(event));
        case QEvent::KeyRelease:
            heldModifiers_ = shortcutModifiers(static_cast<QKeyEvent*>(event)->modifiers());
            update();
            return true;
        default:
            break;
        }
    }
    return QWidget::event(event);
}

// At the size hint of 170 by 24 the button starts at x = 170 - 14 - 6 = 150 and y = (24 - 14) / 2
// = 5.
QRectF KRShortcutRecorder::clearButtonRect() const {
    const double y = (height() - kClearButtonSize) / 2;
    return QRectF(width() - kClearButtonSize - 6, y, kClearButtonSize, kClearButtonSize);
}

void KRShortcutRecorder::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // The button takes clicks 3 pixels beyond its edge. While recording it is not painted, so a
    // click there stops the recording like a click elsewhere in the field.
    if (!recording_ && !shortcutText().isNull() &&
        clearButtonRect().adjusted(-3, -3, 3, 3).contains(event->position())) {
        clearShortcut();
        return;
    }
    if (recording_) {
        stopRecording();
    } else {
        startRecording();
    }
}

void KRShortcutRecorder::focusOutEvent(QFocusEvent* event) {
    stopRecording();
    QWidget::focusOutEvent(event);
}

void KRShortcutRecorder::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The application's colours: a table the recorder sits in clears its own base colour.
    const QPalette colors = QApplication::palette();
    // Half a pixel inwards puts a line of width 1 on pixel centres, where it is drawn sharp and
    // inside the widget.
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(
        QPen(recording_ ? colors.color(QPalette::Highlight) : colors.color(QPalette::Mid),
             recording_ ? 2 : 1));
    painter.setBrush(colors.color(QPalette::Base));
    painter.drawRoundedRect(frame, 5, 5);

    const QString stored = shortcutText();
    QString text;
    QColor color = colors.color(QPalette::Text);
    if (recording_) {
        // The held modifiers have no text of their own here, so they are written with the key A
        // and the last character is cut off: "Ctrl+Shift+A" gives "Ctrl+Shift+".
        const QString held = KRKeyShortcut::textForKey(Qt::Key_A, heldModifiers_);
        text = heldModifiers_ ? displayText(held.chopped(1)) : recordingText_;
        color = colors.color(QPalette::PlaceholderText);
    } else if (!stored.isNull()) {
        text = displayText(stored);
    } else {
        text = emptyText_;
        color = colors.color(QPalette::PlaceholderText);
    }
    painter.setPen(color);
    QRectF textRect = QRectF(rect()).adjusted(8, 0, -8, 0);
    if (!recording_ && !stored.isNull()) {
        // The text ends 4 pixels before the button, so a long shortcut is elided instead of
        // running under it.
        textRect.setRight(clearButtonRect().left() - 4);
        // The clear button: a grey disc with a cross of the field's colour.
        const QRectF button = clearButtonRect();
        painter.setPen(Qt::NoPen);
        painter.setBrush(colors.color(QPalette::PlaceholderText));
        painter.drawEllipse(button);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(colors.color(QPalette::Base), 1.6, Qt::SolidLine, Qt::RoundCap));
        const QRectF cross = button.adjusted(4, 4, -4, -4);
        painter.drawLine(cross.topLeft(), cross.bottomRight());
        painter.drawLine(cross.topRight(), cross.bottomLeft());
        // The cross changed the pen, and the text below is drawn with it.
        painter.setPen(color);
    }
    painter.drawText(textRect, Qt::AlignCenter | Qt::TextSingleLine,
                     fontMetrics().elidedText(text, Qt::ElideRight, int(textRect.width())));
}
