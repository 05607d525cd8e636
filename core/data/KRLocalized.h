#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariantList>

#include <functional>

// User-visible text by key, in the language the user chose in the program (which may differ from
// the system language). Tables live in <resources>/<code>.lproj/Localizable.strings. Safe to call
// from any thread.
class KRLocalized {
public:
    // The text in the chosen language; with no language chosen, in the system's language.
    // A key missing from the table gives the key itself.
    static QString string(const QString& key);
    // The text from one language's table; the key itself when the table lacks it, and a null
    // string when the code is not one of allLanguages() or its table is missing.
    static QString string(const QString& key, const QString& languageCode);

    // Looks the key up and fills its placeholders with the arguments (see fill()).
    static QString format(const QString& key, const QVariantList& arguments);

    // Fills the printf-style placeholders of a text: %@ and %s (text), %d %i %u with the length
    // modifiers l ll q z (whole numbers), %f %e %g (numbers, with a precision such as %.1f),
    // %x %X, %c, the positional forms %1$@ .. %9$@, and %% for a percent sign. The arguments are
    // only ever inserted, never read as a format; a placeholder without an argument and a lone
    // % stay as they are.
    static QString fill(const QString& text, const QVariantList& arguments);

    // The placeholders of a text as "<argument number>:<kind>" (kind @, d, f, x or c), sorted,
    // so two texts that take the same arguments give the same list whatever the order of the
    // placeholders in them.
    static QStringList placeholders(const QString& text);

    // The interface languages, in menu order.
    static const QStringList& allLanguages();
    static bool isLanguage(const QString& code);
    // The first of the system's preferred languages that one of allLanguages() serves ("de-CH"
    // gives "de", "zh-TW" "zh-Hant", "pt-BR" "pt-PT"); "en" when none does.
    static QString preferredLanguage(const QStringList& systemLanguages);
    // The system's preferred interface languages, most preferred first.
    static QStringList systemLanguages();

    // Where the chosen language comes from (the settings store installs itself); an unset
    // source, or one that answers an empty code, means the system language.
    using LanguageSource = std::function<QString()>;
    static void setLanguageSource(LanguageSource source);
};
