/*
 * Reads, edits and writes the key=value lines of one group in a desktop entry file, and builds and
 * splits command lines for it. read hands the bytes to parse, which fills entries_ in file order;
 * write saves what serialized makes of them. Two layers of escaping stay apart: unescapeValue and
 * escapeValue serve values in the file, quoteArgument and splitExecLine the words of a command
 * line. Comments and other groups are not kept in entries_, so writing an entry back does not
 * reproduce them.
 */
#include "platform/foundation/KRDesktopEntry.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSaveFile>
#include <QtCore/QStringDecoder>

namespace {

// Returns false so that write can report and return in one statement; error may be null.
bool fail(QString* error, const QString& message) {
    if (error) {
        *error = message;
    }
    return false;
}

// Undoes the escapes in one pass, taking both characters of a pair at once: the three characters
// \\n give a backslash and an n, not a line break.
QString unescapeValue(const QString& raw) {
    QString value;
    value.reserve(raw.size());
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const QChar c = raw.at(i);
        // A backslash at the very end has nothing to escape and is kept.
        if (c != QLatin1Char('\\') || i + 1 == raw.size()) {
            value += c;
            continue;
        }
        const QChar next = raw.at(++i);
        switch (next.unicode()) {
        case 's':
            value += QLatin1Char(' ');
            break;
        case 'n':
            value += QLatin1Char('\n');
            break;
        case 't':
            value += QLatin1Char('\t');
            break;
        case 'r':
            value += QLatin1Char('\r');
            break;
        case '\\':
            value += QLatin1Char('\\');
            break;
        // An unknown pair is kept whole, so \; stays \; in the value.
        default:
            value += c;
            value += next;
        }
    }
    return value;
}

QString escapeValue(const QString& value) {
    QString raw;
    raw.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        switch (c.unicode()) {
        case '\\':
            raw += QStringLiteral("\\\\");
            break;
        case '\n':
            raw += QStringLiteral("\\n");
            break;
        case '\t':
            raw += QStringLiteral("\\t");
            break;
        case '\r':
            raw += QStringLiteral("\\r");
            break;
        case ' ':
            // A leading space needs \s because parse trims the text after the equals sign: " a" is
            // written as \sa.
            raw += i == 0 ? QStringLiteral("\\s") : QStringLiteral(" ");
            break;
        default:
            raw += c;
        }
    }
    return raw;
}

// One of these characters forces quotes around an argument. Outside quotes, splitExecLine takes
// space and tab as separators and refuses the others, apart from the double quote that opens a
// quoted part.
bool isReserved(QChar c) {
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    return reserved.contains(c);
}

// Makes one word of a command line: $5 becomes "\$5" with the quotes, 50% becomes 50%% without
// them, and an empty argument becomes "", as it would otherwise vanish from the line.
QString quoteArgument(const QString& argument) {
    QString text;
    bool mustQuote = argument.isEmpty();
    for (const QChar c : argument) {
        mustQuote = mustQuote || isReserved(c);
        // All four are reserved characters too, so a backslash added here always ends up inside
        // quotes.
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') ||
            c == QLatin1Char('\\')) {
            text += QLatin1Char('\\');
        }
        text += c;
        if (c == QLatin1Char('%')) {
            text += QLatin1Char('%');
        }
    }
    return mustQuote ? QLatin1Char('"') + text + QLatin1Char('"') : text;
}

} // namespace

std::optional<KRDesktopEntry> KRDesktopEntry::read(const QString& path, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        fail(error, QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
        return std::nullopt;
    }
    return parse(file.readAll(), error);
}

std::optional<KRDesktopEntry> KRDesktopEntry::parse(const QByteArray& bytes, QString* error) {
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder(bytes);
    // The decoder replaces bad bytes and carries on, so without this check damaged text would be
    // accepted.
    if (decoder.hasError()) {
        fail(error, QStringLiteral("the entry is not UTF-8 text"));
        return std::nullopt;
    }
    KRDesktopEntry entry;
    bool inGroup = false;
    bool sawGroup = false;
    for (QString line : text.split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r'))) {
            line.chop(1);
        }
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('#'))) {
            continue;
        }
        if (trimmed.startsWith(QLatin1Char('['))) {
            // Each group header sets inGroup anew, so keys below a different header are skipped
            // until kGroup appears again.
            inGroup = trimmed == QLatin1Char('[') + kGroup + QLatin1Char(']');
            sawGroup = sawGroup || inGroup;
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // Skips a line without an equals sign as well as one that starts with it and so has no
        // key.
        if (!inGroup || equals <= 0) {
            continue;
        }
        const QString key = line.left(equals).trimmed();
        // The first of two equal keys counts.
        if (entry.value(key).isNull()) {
            // Trimming comes before unescaping, so a space written as \s survives.
            entry.entries_.append({key, unescapeValue(line.mid(equals + 1).trimmed())});
        }
    }
    if (!sawGroup) {
        fail(error, QStringLiteral("the file has no [%1] group").arg(kGroup));
        return std::nullopt;
    }
    return entry;
}

QByteArray KRDesktopEntry::serialized() const {
    QString text = QLatin1Char('[') + kGroup + QStringLiteral("]\n");
    for (const auto& [key, value] : entries_) {
        text += key + QLatin1Char('=') + escapeValue(value) + QLatin1Char('\n');
    }
    return text.toUtf8();
}

bool KRDesktopEntry::write(const QString& path, QString* error) const {
    const QString folder = QFileInfo(path).path();
    if (!QDir().mkpath(folder)) {
        return fail(error, QStringLiteral("cannot create %1").arg(folder));
    }
    // QSaveFile writes to a temporary file and replaces path only on commit, so a failure leaves
    // an existing file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return fail(error, QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
    }
    // The result needs no check here, because commit fails after a write error.
    file.write(serialized());
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                        QFileDevice::ReadOther);
    if (!file.commit()) {
        return fail(error, QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
    }
    return true;
}

QString KRDesktopEntry::value(const QString& key) const {
    for (const auto& [name, value] : entries_) {
        if (name == key) {
            return value;
        }
    }
    // A null string marks a missing key; parse relies on this to detect a repeated one.
    return QString();
}

// An existing key keeps its place and a new one goes to the end, so serialized preserves the order
// of the file.
void KRDesktopEntry::setValue(const QString& key, const QString& value) {
    for (auto& entry : entries_) {
        if (entry.first == key) {
            entry.second = value;
            return;
        }
    }
    entries_.append({key, value});
}

// Only the exact lower-case words count: "True", "1" or a missing key gives defaultValue.
bool KRDesktopEntry::boolValue(const QString& key, bool defaultValue) const {
    const QString text = value(key);
    if (text == QLatin1String("true")) {
        return true;
    }
    if (text == QLatin1String("false")) {
        return false;
    }
    return defaultValue;
}

// Builds a command line from a program and its arguments: app and "a b" with the field code %u
// give app "a b" %u. There is no result when the program is missing, empty or contains an equals
// sign, or when an argument holds a control character.
std::optional<QString> KRDesktopEntry::execLine(const QStringList& arguments,
                                                const QStringList& fieldCodes) {
    if (arguments.isEmpty() || arguments.first().isEmpty() ||
        arguments.first().contains(QLatin1Char('='))) {
        return std::nullopt;
    }
    QStringList words;
    for (const QString& argument : arguments) {
        for (const QChar c : argument) {
            if (c.unicode() < 0x20 || c.unicode() == 0x7f) {
                return std::nullopt;
            }
        }
        words << quoteArgument(argument);
    }
    // Field codes bypass quoteArgument, which would double the percent sign and turn %u into the
    // literal text %%u.
    words << fieldCodes;
    return words.join(QLatin1Char(' '));
}

// Undoes quoteArgument, reading one character at a time. A reserved character outside quotes or a
// quote left open gives no result rather than a partial list.
std::optional<QStringList> KRDesktopEntry::splitExecLine(const QString& exec) {
    QStringList arguments;
    QString current;
    // Kept apart from current being empty, so that "" counts as an argument: a "" b gives three,
    // the middle one empty.
    bool inWord = false;
    bool quoted = false;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec.at(i);
        if (quoted) {
            if (c == QLatin1Char('"')) {
                quoted = false;
            } else if (c == QLatin1Char('\\') && i + 1 < exec.size()) {
                // Inside quotes a backslash takes the next character as it is, so \" does not end
                // the quoted part.
                current += exec.at(++i);
            } else if (c == QLatin1Char('%') && i + 1 < exec.size() &&
                       exec.at(i + 1) == QLatin1Char('%')) {
                current += exec.at(++i);
            } else {
                current += c;
            }
            continue;
        }
        if (c == QLatin1Char(' ') || c == QLatin1Char('\t')) {
            if (inWord) {
                arguments << current;
                current.clear();
                inWord = false;
            }
            continue;
        }
        inWord = true;
        // A quote continues the current word instead of starting a new one: a"b c"d is the single
        // argument ab cd.
        if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == QLatin1Char('%') && i + 1 < exec.size() &&
                   exec.at(i + 1) == QLatin1Char('%')) {
            current += exec.at(++i);
        } else if (isReserved(c)) {
            // Reserved characters appear only inside quotes.
            return std::nullopt;
        } else {
            current += c;
        }
    }
    if (quoted) {
        return std::nullopt;
    }
    // The last word has no separator after it, so it is added here.
    if (inWord) {
        arguments << current;
    }
    return arguments;
}
