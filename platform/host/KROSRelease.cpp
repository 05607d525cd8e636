/*
 * Reads the os-release file into a table of keys and values and picks the system's names from it.
 * Lines are handled one by one, so a malformed line is dropped without affecting the others. The
 * file is read again on each call.
 */
#include "platform/host/KROSRelease.h"

#include "platform/host/KRHostFile.h"

#include <QtCore/QList>
#include <QtCore/QRegularExpression>

#include <optional>

namespace {

const QString kFallbackName = QStringLiteral("Linux");

// The value after the equals sign, unquoted; nullopt for a quote left open.
std::optional<QString> unquote(const QString& raw) {
    // A value that does not start with a quote is taken as it stands, backslashes included.
    if (raw.isEmpty() || (raw.front() != u'"' && raw.front() != u'\'')) {
        return raw;
    }
    const QChar quote = raw.front();
    QString value;
    for (qsizetype i = 1; i < raw.size(); ++i) {
        const QChar c = raw.at(i);
        if (c == quote) {
            // Anything after the closing quote makes the line malformed.
            return i == raw.size() - 1 ? std::optional(value) : std::nullopt;
        }
        // Inside double quotes a backslash is dropped only before a double quote, backslash,
        // dollar sign or backtick: "a\$b" gives a$b, but "a\nb" keeps its backslash. Single quotes
        // have no escapes. Skipping ahead here also keeps an escaped quote from ending the value.
        if (quote == u'"' && c == u'\\' && i + 1 < raw.size() &&
            QStringView(u"\"\\$`").contains(raw.at(i + 1))) {
            ++i;
        }
        value.append(raw.at(i));
    }
    // The loop ran out without meeting the closing quote.
    return std::nullopt;
}

} // namespace

KROSRelease::KROSRelease(KRHostSource source) : source_(std::move(source)) {}

QHash<QString, QString> KROSRelease::fields() const {
    // The first file that can be read is used alone, even if it is empty; the two are not merged.
    for (const char* path : {"/etc/os-release", "/usr/lib/os-release"}) {
        if (const auto text = KRHostFile::read(source_.path(QString::fromLatin1(path)))) {
            return parse(*text);
        }
    }
    return {};
}

KROSRelease::Identification KROSRelease::identification() const {
    const QHash<QString, QString> all = fields();
    const auto field = [&all](const char* key) {
        const QString value = all.value(QLatin1String(key));
        // An absent key and an empty value both lead to the fallback name.
        return value.isEmpty() ? kFallbackName : value;
    };
    return {field("NAME"), field("PRETTY_NAME")};
}

QHash<QString, QString> KROSRelease::parse(const QByteArray& text) {
    // The key must touch the equals sign, and the value is everything after the first one, so
    // "A=b=c" gives "b=c".
    static const QRegularExpression assignment(QStringLiteral("^([A-Za-z_][A-Za-z0-9_]*)=(.*)$"));
    QHash<QString, QString> result;
    const QList<QByteArray> lines = text.split('\n');
    for (const QByteArray& line : lines) {
        const QString trimmed = QString::fromUtf8(line).trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(u'#')) {
            continue;
        }
        const QRegularExpressionMatch match = assignment.match(trimmed);
        if (!match.hasMatch()) {
            continue;
        }
        // A repeated key takes its last well-formed value, as insert replaces the earlier one.
        if (const auto value = unquote(match.captured(2))) {
            result.insert(match.captured(1), *value);
        }
    }
    return result;
}
