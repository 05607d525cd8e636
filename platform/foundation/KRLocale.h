#pragma once

#include <QtCore/QString>

// Names of locales for people.
class KRLocale {
public:
    // The English name of a locale identifier such as "de", "zh-Hans" or "pt-PT": the language,
    // with its script or region in brackets ("Chinese (Simplified)", "Portuguese (Portugal)").
    // Null when the language is not known.
    static QString englishDisplayName(const QString& localeIdentifier);
};
