/*
 * Holds the translations against each other and against the sources, reading the tables, fixtures
 * and code straight from the source tree. English is the reference: it must contain the keys
 * listed in a fixture, those found as literals in the code, and the hotkey titles. Each language
 * is then compared with English in both directions, so the key sets must be equal and the
 * placeholders must agree.
 */
#include "core/data/KRLocalized.h"
#include "core/data/KRStringsTable.h"

#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QRegularExpression>
#include <gtest/gtest.h>

#include <set>

namespace {

const QString kSource = QStringLiteral(KELVARA_SOURCE_DIR);

KRStringsTable loadTable(const QString& code) {
    KRStringsTable table;
    QString error;
    // A function that returns a value can't use ASSERT, so a failed load is reported here and the
    // caller goes on with whatever the table holds.
    EXPECT_TRUE(table.load(kSource + "/resources/" + code + ".lproj/Localizable.strings", &error))
        << error.toStdString();
    return table;
}

QStringList lines(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    QStringList result;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n')) {
        const QString trimmed = line.trimmed();
        // Blank lines and lines starting with # are dropped, so a fixture can be grouped and
        // annotated.
        if (!trimmed.isEmpty() && !trimmed.startsWith(u'#')) {
            result << trimmed;
        }
    }
    return result;
}

// Keys the sources look up by literal: KRLocalized::string("...") and KRLocalized::format("...").
std::set<QString> keysUsedByTheCode() {
    // Runs over a file's whole text, and \s* also matches line breaks, so a literal on the line
    // after the bracket is found. It may be bare, prefixed with u or inside QStringLiteral. A key
    // passed in a variable is not seen here and has to be listed in required_keys.txt to be
    // checked.
    static const QRegularExpression call(QStringLiteral(
        R"re(KRLocalized::(?:string|format)\(\s*(?:QStringLiteral\(|u)?"([^"]+)")re"));
    std::set<QString> keys;
    for (const char* folder : {"core", "platform", "helper", "app", "menubar"}) {
        QDirIterator it(kSource + u'/' + QLatin1String(folder), {"*.cpp", "*.h"}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            if (!file.open(QIODevice::ReadOnly)) {
                continue;
            }
            auto matches = call.globalMatch(QString::fromUtf8(file.readAll()));
            while (matches.hasNext()) {
                keys.insert(matches.next().captured(1));
            }
        }
    }
    return keys;
}

} // namespace

TEST(KRLocalizationTables, EnglishHoldsEveryKeyTheSystemUses) {
    const KRStringsTable english = loadTable("en");
    for (const QString& key : lines(kSource + "/tests/l10n/fixtures/required_keys.txt")) {
        EXPECT_TRUE(english.contains(key)) << "missing from en: " << key.toStdString();
    }
    for (const QString& key : keysUsedByTheCode()) {
        EXPECT_TRUE(english.contains(key)) << "used by the code, missing: " << key.toStdString();
    }
    QFile hotkeys(kSource + "/resources/hotkey_items.json");
    ASSERT_TRUE(hotkeys.open(QIODevice::ReadOnly));
    // Malformed JSON gives a null document, whose array is empty, so the check below catches a
    // broken file as well as an empty list.
    const QJsonArray items = QJsonDocument::fromJson(hotkeys.readAll()).array();
    EXPECT_FALSE(items.isEmpty());
    for (const auto& item : items) {
        const QString title = item.toObject().value("title").toString();
        EXPECT_TRUE(english.contains(title)) << "hotkey title missing: " << title.toStdString();
    }
}

TEST(KRLocalizationTables, EveryLanguageHasEveryKeyWithTheSamePlaceholders) {
    const KRStringsTable english = loadTable("en");
    for (const QString& code : KRLocalized::allLanguages()) {
        const KRStringsTable table = loadTable(code);
        for (auto it = english.entries().cbegin(); it != english.entries().cend(); ++it) {
            if (!table.contains(it.key())) {
                ADD_FAILURE() << code.toStdString() << " lacks " << it.key().toStdString();
                // Without this, a missing key would be reported again as an empty text.
                continue;
            }
            const QString text = table.value(it.key());
            EXPECT_FALSE(text.trimmed().isEmpty())
                << code.toStdString() << ": empty " << it.key().toStdString();
            // A translation may reorder its placeholders but not change their kind or number;
            // otherwise an argument would be left out or a placeholder would stay in the text.
            EXPECT_EQ(KRLocalized::placeholders(text), KRLocalized::placeholders(it.value()))
                << code.toStdString() << ": " << it.key().toStdString() << " = "
                << text.toStdString();
        }
        // The reverse direction finds keys that stayed behind in a translation after English
        // dropped or renamed them.
        for (auto it = table.entries().cbegin(); it != table.entries().cend(); ++it) {
            EXPECT_TRUE(english.contains(it.key()))
                << code.toStdString() << " has a key English lacks: " << it.key().toStdString();
        }
    }
}
