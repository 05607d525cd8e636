/*
 * Tests the parser for .strings files, from text in memory and from files on disk. Correct input
 * must give the entries with escapes resolved and comments dropped; faulty input must give false
 * and a message, with a line number for syntax errors and the file name for a file that can't be
 * found.
 */
#include "core/data/KRStringsTable.h"

#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>

TEST(KRStringsTable, ReadsEntriesEscapesAndComments) {
    KRStringsTable table;
    QString error;
    // The text opens with a byte order mark, which must not be taken for part of the first entry.
    // Six assignments leave five entries, because the second "a" replaces the first.
    ASSERT_TRUE(table.parse(QString::fromUtf8(u8"\uFEFF/* header\n comment */\n"
                                              "\"a\" = \"plain\";\n"
                                              "// line comment\n"
                                              "\"b\"=\"say \\\"hi\\\" \\\\ now\";  /* tail */\n"
                                              "\"c\" = \"two\\nlines\\t\\U00e9\";\n"
                                              "\"d\" = \"Ölfühler %@\";\n"
                                              "\"a\" = \"replaced\";\n"
                                              "\"empty\" = \"\";"),
                            &error))
        << error.toStdString();
    EXPECT_EQ(table.entries().size(), 5);
    EXPECT_EQ(table.value("a"), "replaced");
    EXPECT_EQ(table.value("b"), "say \"hi\" \\ now");
    EXPECT_EQ(table.value("c"), QString::fromUtf8(u8"two\nlines\t\u00e9"));
    EXPECT_EQ(table.value("d"), QString::fromUtf8(u8"Ölfühler %@"));
    EXPECT_TRUE(table.contains("empty"));
    EXPECT_FALSE(table.contains("missing"));
    // A missing key gives a null text; contains() tells it from a key whose text is empty.
    EXPECT_TRUE(table.value("missing").isNull());
}

TEST(KRStringsTable, ReportsTheLineOfASyntaxError) {
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"\"a\" = \"x\";\n\"b\" = \"y\"\n\"c\" = \"z\";", "line 3: expected ';'"},
        {"\"a\" \"x\";", "line 1: expected '='"},
        {"\"a\" = \"x\";\n\n\"b\" = \"open", "line 3: unterminated string"},
        {"a = \"x\";", "line 1: expected a quoted string"},
        {"\"a\" = \"\\U00zz\";", "line 1: bad \\U escape"},
    };
    for (const auto& c : cases) {
        KRStringsTable table;
        QString error;
        EXPECT_FALSE(table.parse(QString::fromUtf8(c.text), &error)) << c.text;
        EXPECT_EQ(error.toStdString(), c.error) << c.text;
    }
    // Entries before the fault are kept.
    KRStringsTable table;
    // The error pointer is optional; null only drops the message.
    table.parse("\"a\" = \"x\";\n\"b\" = ", nullptr);
    EXPECT_EQ(table.value("a"), "x");
}

TEST(KRStringsTable, LoadNamesTheFileOnFailure) {
    QTemporaryDir dir;
    KRStringsTable table;
    QString error;
    EXPECT_FALSE(table.load(dir.filePath("missing.strings"), &error));
    EXPECT_TRUE(error.contains("missing.strings"));

    // Invalid UTF-8 is an error, not silent garbage.
    QFile wrong(dir.filePath("wrong.strings"));
    ASSERT_TRUE(wrong.open(QIODevice::WriteOnly));
    // The byte C3 opens a two-byte UTF-8 sequence, but 28 can't continue one.
    wrong.write("\"a\" = \"\xc3\x28\";");
    // Closing flushes the bytes to disk before load() reads the file.
    wrong.close();
    EXPECT_FALSE(table.load(wrong.fileName(), &error));
    EXPECT_TRUE(error.contains("not valid text")) << error.toStdString();
}
