#pragma once

#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

// A desktop entry file: the keys of its "[Desktop Entry]" group as text, in file order. Values
// are kept unescaped; the file's string escapes (\s \n \t \r \\) are undone on reading and made
// on writing. The Exec key's command line follows the quoting rules of desktop entries.
class KRDesktopEntry {
public:
    static inline const QString kGroup = QStringLiteral("Desktop Entry");

    // The entry of a file; none (with the reason) when it cannot be read, is not UTF-8 text or
    // has no "[Desktop Entry]" group.
    static std::optional<KRDesktopEntry> read(const QString& path, QString* error = nullptr);
    static std::optional<KRDesktopEntry> parse(const QByteArray& text, QString* error = nullptr);

    // Writes the file in one step (mode 0644), creating its folder; false with the reason.
    bool write(const QString& path, QString* error = nullptr) const;
    QByteArray serialized() const;

    // Null when the key is missing.
    QString value(const QString& key) const;
    void setValue(const QString& key, const QString& value);
    bool boolValue(const QString& key, bool defaultValue = false) const;

    // The command line for Exec: each argument quoted where it must be, percent signs doubled.
    // Field codes (such as "%u") are passed in fieldCodes and written as they are, after the
    // arguments. None when the program's path holds "=" or a control character, which an Exec
    // line cannot carry.
    static std::optional<QString> execLine(const QStringList& arguments,
                                           const QStringList& fieldCodes = {});
    // The arguments of an Exec value, quoting undone; field codes stay as they are ("%u"). None
    // when a quote is left open or an argument is ill-formed.
    static std::optional<QStringList> splitExecLine(const QString& exec);

private:
    QList<QPair<QString, QString>> entries_;
};
