#pragma once

#include <QtCore/QHash>
#include <QtCore/QString>

// One localisation table in the strings-table text format:
//
//     /* comment */
//     "key" = "text";   // comment
//
// Keys and texts are double-quoted and may use the escapes \" \\ \n \t \r and \Uxxxx. A later
// entry for the same key replaces an earlier one.
class KRStringsTable {
public:
    // Parses the text; on a syntax error returns false and sets the error to a message naming
    // the line, and the table keeps the entries read before the fault.
    bool parse(const QString& text, QString* error = nullptr);
    // Reads a UTF-8 (or UTF-16 with byte-order mark) file; a missing file is an error.
    bool load(const QString& path, QString* error = nullptr);

    bool contains(const QString& key) const { return entries_.contains(key); }
    // The text of the key, or a null string when the table lacks it.
    QString value(const QString& key) const { return entries_.value(key); }
    const QHash<QString, QString>& entries() const { return entries_; }

private:
    QHash<QString, QString> entries_;
};
