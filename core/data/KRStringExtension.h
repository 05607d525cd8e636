#pragma once

#include <QtCore/QString>

// Trimming and pattern helpers on strings.
class KRStringExtension {
public:
    // Every occurrence of target replaced; a null replacement counts as empty. An empty target
    // leaves the string as it is.
    static QString replace(const QString& string, const QString& target,
                           const QString& replacement);
    // White space removed at both ends, then every double blank folded into one.
    static QString trimWhitespace(const QString& string);
    // The first match, trimmed; empty when nothing matches or the expression is invalid.
    static QString getPattern(const QString& string, const QString& pattern);
    // Every match removed; null when the expression is invalid.
    static QString trimPattern(const QString& string, const QString& pattern);
    static QString formattedForCSVContent(const QString& string);
    // Every case-insensitive match replaced by the template ("\\1" refers to a group); the
    // string unchanged when the expression is invalid.
    static QString removedRegexMatchesWithPattern(const QString& string, const QString& pattern,
                                                  const QString& replaceWith);
    // Every run of two or more blanks folded into one; the ends are kept.
    static QString condenseWhitespace(const QString& string);
};
