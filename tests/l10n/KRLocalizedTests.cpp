/*
 * Covers the three steps from a key to a finished text: choosing a language code from the system's
 * list, looking the key up in that language's table, and filling the placeholders with arguments.
 * Filling and choosing are tested as pure functions with tables of cases. The lookup test needs
 * process-wide state, the resources variable and the language source, which ResourcesOverride puts
 * back at the end.
 */
#include "core/data/KRLocalized.h"

#include <QtCore/QDir>
#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Points the lookup at a resources folder for the life of one test.
class ResourcesOverride {
public:
    // The old value is read in the initializer list, before the body overwrites the variable.
    explicit ResourcesOverride(const QString& path)
        : saved_(qEnvironmentVariable("KELVARA_RESOURCES")) {
        qputenv("KELVARA_RESOURCES", path.toLocal8Bit());
    }
    ~ResourcesOverride() {
        qputenv("KELVARA_RESOURCES", saved_.toLocal8Bit());
        // The language source belongs to the whole process, so one installed by a test would
        // otherwise answer lookups in later tests.
        KRLocalized::setLanguageSource(nullptr);
    }

private:
    QString saved_;
};

QString fixtures() {
    return QStringLiteral(KELVARA_SOURCE_DIR "/tests/l10n/fixtures/resources");
}

} // namespace

TEST(KRLocalizedFill, SubstitutesPlaceholders) {
    struct Case {
        QString text;
        QVariantList arguments;
        QString expected;
    };
    // Numbered placeholders pick by position, so "%2$@ vor %1$@" starts with the second argument.
    // A width counts the sign, which makes -7 in %03d come out as -07, and 12.345 with one decimal
    // becomes 12.3.
    const std::vector<Case> cases = {
        {"%@ (%@)", {"CPU Proximity", "TC0P"}, "CPU Proximity (TC0P)"},
        {"%2$@ vor %1$@", {"eins", "zwei"}, "zwei vor eins"},
        {"Condition %d", {3}, "Condition 3"},
        {"%ld / %lu", {-4, 7}, "-4 / 7"},
        {"%d%%", {85}, "85%"},
        {"%.1f V", {12.345}, "12.3 V"},
        {"[%3d] [%-3d] [%03d]", {7, 7, -7}, "[  7] [7  ] [-07]"},
        {"%x %X", {255, 255}, "ff FF"},
        // Arguments are inserted as they are, never read as a format.
        {"%@", {"%@ %d %n %s"}, "%@ %d %n %s"},
        // A placeholder without its argument, a lone or trailing % and an unknown
        // conversion stay in the text.
        {"%@ and %@", {"one"}, "one and %@"},
        {"100 % sure %", {"x"}, "100 % sure %"},
        {"%k%", {1}, "%k%"},
        {"%3$@", {"a"}, "%3$@"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(KRLocalized::fill(c.text, c.arguments), c.expected) << c.text.toStdString();
    }
}

TEST(KRLocalizedFill, PlaceholdersIgnoreOrderButNotKind) {
    EXPECT_EQ(KRLocalized::placeholders("%@ reached %@ with %@"),
              KRLocalized::placeholders("%3$@: %1$@ hat %2$@ erreicht"));
    // %d and %ld count as the same kind, %@ as another. An escaped %% and the "% s" in "100 %
    // sure" are no placeholders.
    EXPECT_EQ(KRLocalized::placeholders("%d cores"), KRLocalized::placeholders("%ld Kerne"));
    EXPECT_NE(KRLocalized::placeholders("%d cores"), KRLocalized::placeholders("%@ Kerne"));
    EXPECT_NE(KRLocalized::placeholders("%@ %@"), KRLocalized::placeholders("%@"));
    EXPECT_TRUE(KRLocalized::placeholders("75%% done, 100 % sure").isEmpty());
}

TEST(KRLocalizedLanguage, PreferredLanguageMapsOntoTheTwelveCodes) {
    struct Case {
        QStringList system;
        QString expected;
    };
    // The list is walked in order and the first language that can be served wins: pl-PL is passed
    // over and fr-CA gives fr. If none fits, the result is en. Chinese goes by script or region,
    // with bare zh taken as simplified, and separators and letter case don't matter.
    const std::vector<Case> cases = {
        {{"de"}, "de"},
        {{"de-CH", "en"}, "de"},
        {{"pl"}, "en"},
        {{"pl-PL", "fr-CA"}, "fr"},
        {{}, "en"},
        {{"C"}, "en"},
        {{"zh-Hans-CN"}, "zh-Hans"},
        {{"zh_CN"}, "zh-Hans"},
        {{"zh"}, "zh-Hans"},
        {{"zh-TW"}, "zh-Hant"},
        {{"zh-Hant-HK"}, "zh-Hant"},
        {{"zh-HK"}, "zh-Hant"},
        {{"pt-BR"}, "pt-PT"},
        {{"pt_PT"}, "pt-PT"},
        {{"ja-JP"}, "ja"},
        {{"KO"}, "ko"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(KRLocalized::preferredLanguage(c.system), c.expected)
            << c.system.join(',').toStdString();
    }
}

TEST(KRLocalizedLookup, ChosenLanguageMissingKeyAndUnknownLanguage) {
    ResourcesOverride resources(fixtures());
    EXPECT_EQ(KRLocalized::string("close-button", "de"), "Schließen");
    // A key missing from an existing table comes back as itself, while a missing table gives null,
    // so a caller can tell the two apart.
    EXPECT_EQ(KRLocalized::string("no-such-key", "de"), "no-such-key");
    // A language without a folder, and codes that are not interface languages, give nil.
    EXPECT_TRUE(KRLocalized::string("close-button", "fr").isNull());
    for (const char* code : {"xx", "../en", "en.lproj/..", "", "/tmp"}) {
        EXPECT_TRUE(KRLocalized::string("close-button", code).isNull()) << code;
    }

    // From here on, lookups without a language argument ask this source.
    KRLocalized::setLanguageSource([] { return QStringLiteral("de"); });
    EXPECT_EQ(KRLocalized::string("close-button"), "Schließen");
    EXPECT_EQ(KRLocalized::format("fan-control-screen-condition-name-format", {2}), "Bedingung 2");

    // No language chosen: the system language's table (English where the fixtures lack it).
    KRLocalized::setLanguageSource([] { return QString(); });
    // The expected text is worked out from the machine's own languages, so the test holds on a
    // German system as well as on others.
    const QString system = KRLocalized::preferredLanguage(KRLocalized::systemLanguages());
    const QString expected =
        system == u"de" ? QStringLiteral("Schließen") : QStringLiteral("Close");
    EXPECT_EQ(KRLocalized::string("close-button"), expected);
    EXPECT_EQ(KRLocalized::string("no-such-key"), "no-such-key");
}
