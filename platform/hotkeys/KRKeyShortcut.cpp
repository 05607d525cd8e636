#include "platform/hotkeys/KRKeyShortcut.h"

#include <QtCore/QHash>
#include <QtCore/QStringList>

namespace {

constexpr std::uint32_t kF1 = 0xffbe;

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
        if (ok && number >= 1 && number <= 35 && lower.mid(1) == QString::number(number)) {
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
        modifierText = trimmed.chopped(1);
    } else {
        const qsizetype split = trimmed.lastIndexOf(QLatin1Char('+'));
        keyName = trimmed.mid(split + 1);
        modifierText = split < 0 ? QString() : trimmed.left(split + 1);
    }
    std::uint16_t modifiers = 0;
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
