/*
 * Turns the text of a strings table into hash entries. load() reads and decodes a file and hands
 * the text to parse(), which drives a small cursor-based reader through key, equals sign, text and
 * semicolon until only blanks and comments remain. The first error stops the run, and its message
 * travels back up, with the path put in front by load(). Entries are added to those already held,
 * so several files can be layered, the later one winning.
 */
#include "core/data/KRStringsTable.h"

#include <QtCore/QFile>
#include <QtCore/QStringDecoder>

namespace {

// Keeps a reference to the text, which must outlive the reader. The position only moves forward: a
// failed call doesn't rewind, so reading can't resume after an error.
class Reader {
public:
    explicit Reader(const QString& text) : text_(text) {}

    bool atEnd() {
        skipSpaceAndComments();
        return pos_ >= text_.size();
    }

    bool expect(QChar c) {
        skipSpaceAndComments();
        if (pos_ < text_.size() && text_[pos_] == c) {
            ++pos_;
            return true;
        }
        return fail(QStringLiteral("expected '%1'").arg(c));
    }

    // Clears the output once the opening quote is found and fills it as it goes, so after a
    // failure it may hold part of the string. Raw line breaks inside the quotes are kept and
    // counted.
    bool quoted(QString* out) {
        skipSpaceAndComments();
        if (pos_ >= text_.size() || text_[pos_] != u'"') {
            return fail(QStringLiteral("expected a quoted string"));
        }
        ++pos_;
        out->clear();
        while (pos_ < text_.size()) {
            const QChar c = text_[pos_++];
            if (c == u'"') {
                return true;
            }
            if (c == u'\n') {
                ++line_;
            }
            if (c != u'\\') {
                out->append(c);
                continue;
            }
            if (pos_ >= text_.size()) {
                // A backslash as the very last character leaves the loop and is reported as an
                // unterminated string.
                break;
            }
            const QChar e = text_[pos_++];
            switch (e.unicode()) {
            case 'n':
                out->append(u'\n');
                break;
            case 't':
                out->append(u'\t');
                break;
            case 'r':
                out->append(u'\r');
                break;
            case 'U':
            case 'u': {
                bool ok = false;
                const uint code = text_.mid(pos_, 4).toUInt(&ok, 16);
                // Near the end mid() returns fewer than four characters, and "41" alone would
                // still parse as hex; the length test rejects it. Each escape yields one UTF-16
                // unit, so a character beyond U+FFFF takes two.
                if (!ok || pos_ + 4 > text_.size()) {
                    return fail(QStringLiteral("bad \\U escape"));
                }
                pos_ += 4;
                out->append(QChar(static_cast<char16_t>(code)));
                break;
            }
            default:
                // Covers \" and \\; an unknown escape gives the character itself.
                out->append(e);
            }
        }
        return fail(QStringLiteral("unterminated string"));
    }

    const QString& error() const { return error_; }

private:
    bool fail(const QString& what) {
        error_ = QStringLiteral("line %1: %2").arg(line_).arg(what);
        return false;
    }

    void skipSpaceAndComments() {
        while (pos_ < text_.size()) {
            const QChar c = text_[pos_];
            if (c == u'\n') {
                ++line_;
                ++pos_;
            } else if (c.isSpace() || c == QChar(0xFEFF)) {
                ++pos_;
            } else if (text_.mid(pos_, 2) == u"//") {
                while (pos_ < text_.size() && text_[pos_] != u'\n') {
                    ++pos_;
                }
            } else if (text_.mid(pos_, 2) == u"/*") {
                const qsizetype end = text_.indexOf(u"*/", pos_ + 2);
                const qsizetype stop = end < 0 ? text_.size() : end + 2;
                line_ += static_cast<int>(text_.mid(pos_, stop - pos_).count(u'\n'));
                pos_ = stop;
            } else {
                return;
            }
        }
    }

    const QString& text_;
    qsizetype pos_ = 0;
    int line_ = 1;
    QString error_;
};

} // namespace

bool KRStringsTable::parse(const QString& text, QString* error) {
    Reader reader(text);
    while (!reader.atEnd()) {
        QString key;
        QString value;
        // The chain stops at the first failure, so that message is the one kept, and an incomplete
        // entry never reaches the table.
        if (!reader.quoted(&key) || !reader.expect(u'=') || !reader.quoted(&value) ||
            !reader.expect(u';')) {
            if (error) {
                *error = reader.error();
            }
            return false;
        }
        entries_.insert(key, value);
    }
    return true;
}

bool KRStringsTable::load(const QString& path, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error) {
            *error = QStringLiteral("%1: %2").arg(path, file.errorString());
        }
        return false;
    }
    const QByteArray bytes = file.readAll();
    // Detection relies on a byte-order mark; without one the bytes are taken as UTF-8.
    auto encoding = QStringConverter::encodingForData(bytes);
    QStringDecoder decoder(encoding.value_or(QStringConverter::Utf8));
    const QString text = decoder(bytes);
    // Meaningful only after the conversion to QString above, which is what runs the decoder.
    if (decoder.hasError()) {
        if (error) {
            *error = QStringLiteral("%1: not valid text").arg(path);
        }
        return false;
    }
    QString parseError;
    if (!parse(text, &parseError)) {
        if (error) {
            *error = QStringLiteral("%1: %2").arg(path, parseError);
        }
        return false;
    }
    return true;
}
