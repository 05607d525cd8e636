/*
 * Builds an English name from a locale identifier: the language, then its script and territory in
 * brackets, in the order given. "zh-Hans-CN" becomes "Chinese (Simplified, China)" and "pt_BR"
 * becomes "Portuguese (Brazil)". One unknown part makes the whole result null, so no partial name
 * comes back.
 */
#include "platform/foundation/KRLocale.h"

#include <QtCore/QLocale>
#include <QtCore/QRegularExpression>
#include <QtCore/QStringList>

namespace {

// The forms people know the two Chinese scripts by, rather than the scripts' own names.
QString scriptName(QLocale::Script script) {
    switch (script) {
    case QLocale::SimplifiedHanScript:
        return QStringLiteral("Simplified");
    case QLocale::TraditionalHanScript:
        return QStringLiteral("Traditional");
    default:
        return QLocale::scriptToString(script);
    }
}

} // namespace

QString KRLocale::englishDisplayName(const QString& localeIdentifier) {
    // Empty parts are kept so that malformed identifiers fail: "en-" leaves an empty second part,
    // which matches no territory.
    const QStringList parts =
        localeIdentifier.split(QRegularExpression(QStringLiteral("[-_]")), Qt::KeepEmptyParts);
    if (parts.isEmpty() || parts.first().isEmpty()) {
        return QString();
    }
    const QLocale::Language language = QLocale::codeToLanguage(parts.first());
    if (language == QLocale::AnyLanguage || language == QLocale::C) {
        return QString();
    }
    QStringList qualifiers;
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QString& part = parts.at(i);
        // Script codes have four letters, so length alone tells them from territories; a
        // four-character variant such as "1996" is looked up as a script and gives null.
        if (part.size() == 4) {
            const QLocale::Script script = QLocale::codeToScript(part);
            if (script == QLocale::AnyScript) {
                return QString();
            }
            qualifiers << scriptName(script);
        } else {
            const QLocale::Territory territory = QLocale::codeToTerritory(part);
            if (territory == QLocale::AnyTerritory) {
                return QString();
            }
            qualifiers << QLocale::territoryToString(territory);
        }
    }
    const QString name = QLocale::languageToString(language);
    return qualifiers.isEmpty() ? name
                                : name + QStringLiteral(" (") +
                                      qualifiers.join(QStringLiteral(", ")) + QLatin1Char(')');
}
