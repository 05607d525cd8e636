#pragma once

#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include <functional>

class KRUserDefaults;

// A keyboard-shortcut recorder bound to a key of a defaults suite: it shows the shortcut stored
// there (in the text form of KRKeyShortcut) and stores every shortcut the user records or clears.
// A click starts recording; the next key pressed with Ctrl, Alt or Super (or a function key
// alone) is the shortcut, Escape stops recording and Backspace clears the shortcut. A validator
// may refuse a recorded shortcut with a message, which leaves the stored one as it was.
class KRShortcutRecorder : public QWidget {
    Q_OBJECT
public:
    // A message refuses the shortcut; a null string accepts it.
    using Validator = std::function<QString(const QString& text)>;

    explicit KRShortcutRecorder(QWidget* parent = nullptr);

    void associateUserDefaultsKey(KRUserDefaults& defaults, const QString& key);
    const QString& defaultsKey() const { return key_; }
    // The stored shortcut; null when there is none.
    QString shortcutText() const;
    void setValidator(Validator validator) { validator_ = std::move(validator); }
    // What the recorder shows without a shortcut, and while it waits for one.
    void setPlaceholderTexts(const QString& empty, const QString& recording);

    bool isRecording() const { return recording_; }
    void startRecording();
    void stopRecording();
    // What a recorded shortcut comes to: stored, or refused by the validator. True when stored.
    bool recordShortcut(const QString& text);
    void clearShortcut();

    // The stored text as people read it ("Meta" is the Super key).
    static QString displayText(const QString& text);

    QSize sizeHint() const override;

signals:
    // After the stored shortcut changed; null when it was cleared.
    void shortcutChanged(const QString& text);
    void shortcutRefused(const QString& message);

protected:
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QRectF clearButtonRect() const;
    bool handleKeyPress(QKeyEvent* event);

    KRUserDefaults* defaults_ = nullptr;
    QString key_;
    Validator validator_;
    QString emptyText_;
    QString recordingText_;
    bool recording_ = false;
    Qt::KeyboardModifiers heldModifiers_;
};
