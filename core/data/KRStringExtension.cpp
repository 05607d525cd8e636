/*
 * Stateless text helpers: each edits a local copy and returns it, so the caller's string stays as
 * it was. The functions that take a pattern compile it on each call and test it before use. What
 * an invalid pattern yields differs by function (an empty string, a null one or the unchanged
 * input), so callers can't treat them alike.
 */
#include "core/data/KRStringExtension.h"

#include <QtCore/QRegularExpression>

QString KRStringExtension::replace(const QString& string, const QString& target,
                                   const QString& replacement) {
    if (target.isEmpty()) {
        return string;
    }
    QString result = string;
    return result.replace(target, replacement.isNull() ? QString(QLatin1String("")) : replacement);
}

QString KRStringExtension::trimWhitespace(const QString& string) {
    QString result = string.trimmed();
    const QString doubleBlank = QStringLiteral("  ");
    // One pass only pairs up blanks, so it repeats until no pair is left: five blanks become
    // three, then two, then one. Tabs and line breaks inside the text stay.
    while (result.contains(doubleBlank)) {
        result.replace(doubleBlank, QStringLiteral(" "));
    }
    return result;
}

QString KRStringExtension::getPattern(const QString& string, const QString& pattern) {
    const QRegularExpression expression(pattern);
    if (!expression.isValid()) {
        return QLatin1String("");
    }
    const QRegularExpressionMatch match = expression.match(string);
    if (!match.hasMatch()) {
        return QLatin1String("");
    }
    // Capture 0 is the whole match, so groups in the pattern don't narrow the result.
    return trimWhitespace(match.captured(0));
}

QString KRStringExtension::trimPattern(const QString& string, const QString& pattern) {
    const QRegularExpression expression(pattern);
    if (!expression.isValid()) {
        return QString();
    }
    QString result = string;
    return result.remove(expression);
}

QString KRStringExtension::formattedForCSVContent(const QString& string) {
    QString result = string;
    // A comma would start a new column: "a,b" becomes "a;b".
    return result.replace(QLatin1Char(','), QLatin1Char(';'));
}

QString KRStringExtension::removedRegexMatchesWithPattern(const QString& string,
                                                          const QString& pattern,
                                                          const QString& replaceWith) {
    const QRegularExpression expression(pattern, QRegularExpression::CaseInsensitiveOption);
    if (!expression.isValid()) {
        return string;
    }
    QString result = string;
    return result.replace(expression, replaceWith);
}

QString KRStringExtension::condenseWhitespace(const QString& string) {
    // The pattern is fixed, so it is compiled once and reused.
    static const QRegularExpression blanks(QStringLiteral("  +"));
    QString result = string;
    return result.replace(blanks, QStringLiteral(" "));
}
