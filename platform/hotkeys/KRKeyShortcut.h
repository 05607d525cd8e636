#pragma once

#include <QtCore/QString>
#include <QtCore/qnamespace.h>

#include <cstdint>
#include <optional>

// A global keyboard shortcut in its portable text form, as stored in the defaults suites:
// modifiers and one key joined by "+", such as "Ctrl+Alt+F" or "Meta+Shift+F5". Modifiers are
// Ctrl, Alt, Shift and Meta (any case); the key is a letter, digit or other printable ASCII
// character, F1 to F35, or one of Space, Tab, Return, Enter, Esc, Backspace, Del, Ins, Home, End,
// PgUp, PgDown, Left, Right, Up, Down.
class KRKeyShortcut {
public:
    enum Modifier : std::uint16_t {
        Shift = 1 << 0,
        Ctrl = 1 << 2,
        Alt = 1 << 3,
        Meta = 1 << 6,
    };

    // Null for an empty, unknown or modifier-only text.
    static std::optional<KRKeyShortcut> fromString(const QString& text);
    // The text form of a key pressed with the modifiers, as the toolkit reports them, modifiers
    // in the order Ctrl, Alt, Shift, Meta: "Ctrl+Shift+K". Null for a modifier key alone or a key
    // the form cannot name.
    static QString textForKey(int key, Qt::KeyboardModifiers modifiers);
    // Whether the text names a shortcut that leaves typing alone: with Ctrl, Alt or Meta, or on a
    // function key.
    static bool isGlobalShortcut(const QString& text);

    // The modifiers as X11 modifier masks (Shift, Control, Mod1, Mod4).
    std::uint16_t modifiers() const { return modifiers_; }
    // The X11 key symbol of the key.
    std::uint32_t keysym() const { return keysym_; }

    bool operator==(const KRKeyShortcut&) const = default;

    static constexpr std::uint32_t kF1Keysym = 0xffbe;
    static constexpr std::uint32_t kF35Keysym = kF1Keysym + 34;

private:
    KRKeyShortcut(std::uint16_t modifiers, std::uint32_t keysym)
        : modifiers_(modifiers), keysym_(keysym) {}

    std::uint16_t modifiers_ = 0;
    std::uint32_t keysym_ = 0;
};
