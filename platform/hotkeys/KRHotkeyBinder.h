#pragma once

#include "platform/hotkeys/KRKeyShortcut.h"

#include <QtCore/QObject>
#include <QtCore/QSocketNotifier>
#include <QtCore/QString>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

struct xcb_connection_t;
struct _XCBKeySymbols;

// Global shortcuts as X11 key grabs on the root window, over a display connection of its own.
// Each name holds at most one shortcut; binding a name again replaces its grabs. A shortcut is
// grabbed with every combination of NumLock and CapsLock, so those locks never stop it. A grab
// that another client holds is reported and leaves the name unbound. Without a display nothing
// is bound. Main thread only: actions run on it when the key is pressed.
class KRHotkeyBinder : public QObject {
    Q_OBJECT

public:
    using Action = std::function<void()>;

    // What binding a shortcut came to.
    enum class Result { Bound, NoDisplay, UnknownKey, Taken };

    // The display named by DISPLAY; null for the default.
    explicit KRHotkeyBinder(const QString& displayName = QString());
    ~KRHotkeyBinder() override;

    // Whether the display connection is open.
    bool isAvailable() const { return connection_ != nullptr; }

    // Replaces the name's shortcut. False (and reported on stderr) without a display, when the
    // key is not on the keyboard, or when another client holds the combination.
    bool bind(const QString& name, const KRKeyShortcut& shortcut, Action action) {
        return tryBind(name, shortcut, std::move(action)) == Result::Bound;
    }
    // The same, saying why a shortcut stayed unbound.
    Result tryBind(const QString& name, const KRKeyShortcut& shortcut, Action action);
    // Whether the shortcut could be bound now (grabbed, then released at once): Taken while
    // another client holds the combination.
    Result probe(const KRKeyShortcut& shortcut);
    // Releases the name's keys; once it returns, another client may grab them.
    void unbind(const QString& name);
    bool isBound(const QString& name) const { return grabs_.count(name) != 0; }

private:
    struct Grab {
        std::vector<std::uint8_t> keycodes;
        std::uint16_t modifiers = 0;
        Action action;
    };

    // Grabs the shortcut's keys in every lock variant; holds none of them unless Bound.
    Result grabKeys(const KRKeyShortcut& shortcut, Grab& grab);
    void readEvents();
    void ungrab(const Grab& grab);
    std::vector<std::uint16_t> lockVariants() const;
    std::uint16_t numLockMask() const;

    xcb_connection_t* connection_ = nullptr;
    _XCBKeySymbols* symbols_ = nullptr;
    std::uint32_t root_ = 0;
    std::uint16_t numLock_ = 0;
    std::unique_ptr<QSocketNotifier> notifier_;
    std::map<QString, Grab> grabs_;
};
