/*
 * Translates shortcuts between three forms: the stored text, the X11 modifier mask with key
 * symbol, and the toolkit's key codes. Parsing splits the text at its last plus sign, reads the
 * modifiers before it and looks up the key after it; one unknown part rejects the whole text. The
 * reverse direction builds text straight from a toolkit key press, without a shortcut object in
 * between. The two name tables therefore have to agree: each name that textForKey writes must be
 * one that keysymForName accepts, compared in lower case.
 */
#include "platform/hotkeys/KRKeyShortcut.h"

#include <QtCore/QHash>
#include <QtCore/QStringList>

#include <utility>

namespace {

constexpr std::uint32_t kF1 = KRKeyShortcut::kF1Keysym;

// Length decides first: "F" alone is the letter, while "F5" reaches the function key branch. Names
// are matched in lower case.
std::optional<std::uint32_t> keysymForName(const QString& name) {
    static const QHash<QString, std::uint32_t> named = {
        {QStringLiteral("space"), 0x0020},     {QStringLiteral("tab"), 0xff09},
        {QStringLiteral("return"), 0xff0d},    {QStringLiteral("enter"), 0xff8d},
        {QStringLiteral("esc"), 0xff1b},       {QStringLiteral("escape"), 0xff1b},
        {QStringLiteral("backspace"), 0xff08}, {QStringLiteral("del"), 0xffff},
        {QStringLiteral("delete"), 0xffff},    {QStringLiteral("ins"), 0xff63},
        {QStringLiteral("insert"), 0xff63},    {QStringLiteral("home"), 0xff50},
        {QStringLiteral("end"), 0xff57},       {QStringLiteral("pgup"), 0xff55},
        {QStringLiteral("pgdown"), 0xff56},    {QStringLiteral("left"), 0xff51},
        {QStringLiteral("up"), 0xff52},        {QStringLiteral("right"), 0xff53},
        {QStringLiteral("down"), 0xff54},
    };
    if (name.size() == 1) {
        const char16_t c = name.at(0).unicode();
        // Symbols of printable ASCII characters equal their character codes, so "K" gives 0x6b,
        // the code of "k". A space is outside the range and has to be spelled "space".
        if (c > 0x20 && c < 0x7f) {
            // X11 names letters by their lower-case symbol; the modifiers say whether Shift is
            // held.
            return QChar(c).toLower().unicode();
        }
        return std::nullopt;
    }
    const QString lower = name.toLower();
    if (const auto found = named.constFind(lower); found != named.constEnd()) {
        return found.value();
    }
    if (lower.startsWith(QLatin1Char('f'))) {
        bool ok = false;
        const int number = lower.mid(1).toInt(&ok);
        // Comparing with the number written back admits only the plain decimal form: "f05" parses
        // as 5 but is refused, because "05" differs from "5".
        if (ok && number >= 1 && number <= 35 && lower.mid(1) == QString::number(number)) {
            // F1 to F35 have consecutive symbols, so F5 is 0xffbe + 4 = 0xffc2.
            return kF1 + static_cast<std::uint32_t>(number - 1);
        }
    }
    return std::nullopt;
}

} // namespace

std::optional<KRKeyShortcut> KRKeyShortcut::fromString(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        return std::nullopt;
    }
    // The key itself may be "+", written last: "Ctrl++".
    QString keyName;
    QString modifierText;
    if (trimmed == QStringLiteral("+") || trimmed.endsWith(QStringLiteral("++"))) {
        keyName = QStringLiteral("+");
        // Only the key's own plus is cut off: "Ctrl++" leaves "Ctrl+", and a bare "+" leaves no
        // modifiers.
        modifierText = trimmed.chopped(1);
    } else {
        // In "Ctrl+Alt+F" the last plus is at index 8, giving the key "F" and the modifiers
        // "Ctrl+Alt+". For "Ctrl+" the key is empty, and the lookup below rejects it. Without a
        // plus the whole text is the key.
        const qsizetype split = trimmed.lastIndexOf(QLatin1Char('+'));
        keyName = trimmed.mid(split + 1);
        modifierText = split < 0 ? QString() : trimmed.left(split + 1);
    }
    std::uint16_t modifiers = 0;
    // The modifier text ends in a plus, so splitting yields an empty last piece that has to be
    // skipped. Repeating a modifier changes nothing, as the bits are merged.
    const QStringList parts = modifierText.split(QLatin1Char('+'), Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        const QString name = part.trimmed().toLower();
        if (name == QStringLiteral("ctrl")) {
            modifiers |= Ctrl;
        } else if (name == QStringLiteral("alt")) {
            modifiers |= Alt;
        } else if (name == QStringLiteral("shift")) {
            modifiers |= Shift;
        } else if (name == QStringLiteral("meta")) {
            modifiers |= Meta;
        } else {
            return std::nullopt;
        }
    }
    const auto keysym = keysymForName(keyName.trimmed());
    if (!keysym) {
        return std::nullopt;
    }
    return KRKeyShortcut(modifiers, *keysym);
}

// Qt reports Tab pressed with Shift as Key_Backtab; it is named Tab here, and the Shift label
// comes from the modifiers.
QString KRKeyShortcut::textForKey(int key, Qt::KeyboardModifiers modifiers) {
    static const QHash<int, QString> named = {
        {Qt::Key_Space, QStringLiteral("Space")},
        {Qt::Key_Tab, QStringLiteral("Tab")},
        {Qt::Key_Backtab, QStringLiteral("Tab")},
        {Qt::Key_Return, QStringLiteral("Return")},
        {Qt::Key_Enter, QStringLiteral("Enter")},
        {Qt::Key_Escape, QStringLiteral("Esc")},
        {Qt::Key_Backspace, QStringLiteral("Backspace")},
        {Qt::Key_Delete, QStringLiteral("Del")},
        {Qt::Key_Insert, QStringLiteral("Ins")},
        {Qt::Key_Home, QStringLiteral("Home")},
        {Qt::Key_End, QStringLiteral("End")},
        {Qt::Key_PageUp, QStringLiteral("PgUp")},
        {Qt::Key_PageDown, QStringLiteral("PgDown")},
        {Qt::Key_Left, QStringLiteral("Left")},
        {Qt::Key_Right, QStringLiteral("Right")},
        {Qt::Key_Up, QStringLiteral("Up")},
        {Qt::Key_Down, QStringLiteral("Down")},
    };
    QString name = named.value(key);
    if (name.isNull() && key >= Qt::Key_F1 && key <= Qt::Key_F35) {
        name = QStringLiteral("F%1").arg(key - Qt::Key_F1 + 1);
    } else if (name.isNull() && key > 0x20 && key < 0x7f) {
        // The toolkit names letters by their upper-case code.
        name = QString(QChar(key));
    }
    // Modifier keys pressed alone end here as well, since their codes match neither the table nor
    // the two ranges.
    if (name.isNull()) {
        return QString();
    }
    // The order of this list fixes the order of the labels, so a given combination always yields
    // the same text.
    QString text;
    for (const auto& [modifier, label] :
         {std::pair{Qt::ControlModifier, "Ctrl+"}, std::pair{Qt::AltModifier, "Alt+"},
          std::pair{Qt::ShiftModifier, "Shift+"}, std::pair{Qt::MetaModifier, "Meta+"}}) {
        if (modifiers & modifier) {
            text += QLatin1String(label);
        }
    }
    return text + name;
}

// Shift alone does not count, because it is part of ordinary typing: "Shift+K" is refused, while
// "Shift+F5" passes by its function key. Text that does not parse is refused too.
bool KRKeyShortcut::isGlobalShortcut(const QString& text) {
    const auto shortcut = fromString(text);
    if (!shortcut) {
        return false;
    }
    return (shortcut->modifiers() & (Ctrl | Alt | Meta)) ||
           (shortcut->keysym() >= kF1Keysym && shortcut->keysym() <= kF35Keysym);
}
