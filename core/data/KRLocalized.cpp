/*
 * Turns a text key into user-visible text and fills its printf-style placeholders. A lookup asks
 * the language source for a code, falls back to the best match for the system's languages, and
 * reads the key from that language's table, which is loaded on first use and then kept. The source
 * and the table cache share one state behind one mutex. Filling and listing placeholders use the
 * same parser, so both agree on what counts as a placeholder.
 */
#include "core/data/KRLocalized.h"

#include "core/data/KRStringsTable.h"
#include "platform/foundation/KRBundle.h"
#include "platform/process/KRSharedStateReset.h"

#include <QtCore/QFile>
#include <QtCore/QHash>
#include <QtCore/QLocale>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

namespace {

constexpr auto kTableName = "Localizable.strings";

// One placeholder found in a text: where it starts and ends, which argument it takes and how.
struct Placeholder {
    qsizetype start = 0;
    // One past the conversion character, so scanning can resume here.
    qsizetype end = 0;
    int argument = 0; // 0-based
    QChar conversion;
    bool zeroPad = false;
    bool leftAlign = false;
    int width = 0;
    // -1 means no precision was given, which differs from an explicit 0.
    int precision = -1;
};

// Length modifiers are skipped without effect, because a QVariant carries its own type: %d and
// %lld render alike.
bool isLengthModifier(QChar c) {
    return c == u'l' || c == u'h' || c == u'q' || c == u'z' || c == u't' || c == u'j' || c == u'L';
}

bool isConversion(QChar c) {
    return QStringView(u"@sdiuDUfFeEgGxXoc").contains(c);
}

// Reads the placeholder that starts at text[start] == '%'; nothing for "%%" or a lone '%'.
// Only the flags '-' and '0' are taken: with ' ' a sentence such as "100 % sure" would hold one.
std::optional<Placeholder> readPlaceholder(const QString& text, qsizetype start, int next) {
    Placeholder p;
    p.start = start;
    qsizetype i = start + 1;
    // Leaves the value untouched when no digit follows, so callers set their default first. The
    // limit of 128 keeps out the digits of other scripts, which isDigit() also accepts.
    auto digits = [&](int* value) {
        const qsizetype from = i;
        while (i < text.size() && text[i].isDigit() && text[i].unicode() < 128) {
            ++i;
        }
        if (i == from) {
            return false;
        }
        *value = QStringView(text).mid(from, i - from).toInt();
        return true;
    };
    p.argument = next;
    int number = 0;
    // Leading digits are a position only when '$' follows; otherwise they are read again as flags
    // and width. In "%05d" the digits give 5 without '$', so the scan goes back and finds the flag
    // '0' and the width 5.
    const qsizetype save = i;
    if (digits(&number) && i < text.size() && text[i] == u'$' && number >= 1) {
        p.argument = number - 1;
        ++i;
    } else {
        i = save;
    }
    while (i < text.size() && QStringView(u"-0").contains(text[i])) {
        p.zeroPad = p.zeroPad || text[i] == u'0';
        p.leftAlign = p.leftAlign || text[i] == u'-';
        ++i;
    }
    digits(&p.width);
    if (i < text.size() && text[i] == u'.') {
        ++i;
        // A '.' without digits means precision 0, as in printf.
        p.precision = 0;
        digits(&p.precision);
    }
    while (i < text.size() && isLengthModifier(text[i])) {
        ++i;
    }
    if (i >= text.size() || !isConversion(text[i])) {
        return std::nullopt;
    }
    p.conversion = text[i];
    p.end = i + 1;
    return p;
}

// Groups conversions that take the same sort of argument, for render() and placeholders() alike. A
// character added to isConversion() but not here counts as a whole number.
QChar kindOf(QChar conversion) {
    switch (conversion.unicode()) {
    case '@':
    case 's':
        return u'@';
    case 'f':
    case 'F':
    case 'e':
    case 'E':
    case 'g':
    case 'G':
        return u'f';
    case 'x':
    case 'X':
    case 'o':
        return u'x';
    case 'c':
        return u'c';
    default:
        return u'd';
    }
}

QString render(const Placeholder& p, const QVariant& value) {
    QString out;
    switch (kindOf(p.conversion).unicode()) {
    case '@':
        out = value.toString();
        break;
    case 'f': {
        const char format = p.conversion == u'F' ? 'f' : p.conversion.toLatin1();
        out = QString::number(value.toDouble(), format, p.precision < 0 ? 6 : p.precision);
        break;
    }
    case 'x': {
        const int base = p.conversion == u'o' ? 8 : 16;
        out = QString::number(value.toULongLong(), base);
        if (p.conversion == u'X') {
            out = out.toUpper();
        }
        break;
    }
    case 'c':
        out = QChar(static_cast<char16_t>(value.toUInt()));
        break;
    default:
        if (p.conversion == u'u' || p.conversion == u'U') {
            out = QString::number(value.toULongLong());
        } else {
            out = QString::number(value.toLongLong());
        }
    }
    // Width is a minimum, so longer text is never cut. '-' overrides '0', and text is padded with
    // spaces only.
    if (out.size() < p.width) {
        const bool zeros = p.zeroPad && !p.leftAlign && kindOf(p.conversion) != u'@';
        const QString pad(p.width - out.size(), zeros ? u'0' : u' ');
        if (p.leftAlign) {
            out += pad;
        } else if (zeros && out.startsWith(u'-')) {
            // Zeros go after the sign: -42 with %05d is three characters long, gets "00" at index
            // 1 and becomes "-0042".
            out.insert(1, pad);
        } else {
            out.prepend(pad);
        }
    }
    return out;
}

struct State {
    std::mutex mutex;
    std::shared_ptr<const KRLocalized::LanguageSource> source;
    // Loaded tables by file path; a table that could not be loaded is kept as null.
    std::map<QString, std::shared_ptr<const KRStringsTable>> tables;
};

State& state() {
    static State instance;
    return instance;
}

// Called under the lock once the state holds something: the tests' reset empties it again, as
// the next test may choose other resources or another language.
void addStateReset() {
    if (state().source || !state().tables.empty()) {
        return;
    }
    // The reset locks the mutex itself, and std::mutex is not recursive, so it may run only after
    // the caller has released the lock.
    KRSharedStateReset::add([] {
        std::lock_guard lock(state().mutex);
        state().source = nullptr;
        state().tables.clear();
    });
}

// Only codes from allLanguages() get as far as a path. The lock is held while loading, so two
// threads asking for the same table load it once.
std::shared_ptr<const KRStringsTable> tableForLanguage(const QString& code) {
    if (!KRLocalized::isLanguage(code)) {
        return nullptr;
    }
    const QString folder = KRBundle::resourcesPath();
    if (folder.isEmpty()) {
        return nullptr;
    }
    const QString path =
        folder + QStringLiteral("/") + code + QStringLiteral(".lproj/") + QLatin1String(kTableName);
    State& s = state();
    std::lock_guard lock(s.mutex);
    auto found = s.tables.find(path);
    if (found != s.tables.end()) {
        return found->second;
    }
    std::shared_ptr<const KRStringsTable> loaded;
    if (QFile::exists(path)) {
        auto table = std::make_shared<KRStringsTable>();
        QString error;
        // The result is cached either way, so a failing table is reported once and not read again
        // until a reset.
        if (!table->load(path, &error)) {
            std::fprintf(stderr, "Localisation table %s\n", qPrintable(error));
        }
        loaded = std::move(table);
    }
    // Must come before the insertion: addStateReset() registers only while the state is still
    // empty.
    addStateReset();
    s.tables.emplace(path, loaded);
    return loaded;
}

QString chosenLanguage() {
    std::shared_ptr<const KRLocalized::LanguageSource> source;
    {
        // The source is copied under the lock but called outside it, so it may call back into this
        // class without deadlock, and it stays alive if another thread replaces it meanwhile.
        std::lock_guard lock(state().mutex);
        source = state().source;
    }
    return source && *source ? (*source)() : QString();
}

} // namespace

QString KRLocalized::string(const QString& key) {
    const QString code = chosenLanguage();
    if (!code.isEmpty()) {
        return string(key, code);
    }
    // The system language's table; a key it lacks (or a missing table) shows as the key.
    const QString text = string(key, preferredLanguage(systemLanguages()));
    return text.isEmpty() ? key : text;
}

QString KRLocalized::string(const QString& key, const QString& languageCode) {
    const auto table = tableForLanguage(languageCode);
    if (!table) {
        return QString();
    }
    // contains() keeps a key stored with an empty text apart from a missing one; only the missing
    // one gives the key.
    return table->contains(key) ? table->value(key) : key;
}

QString KRLocalized::format(const QString& key, const QVariantList& arguments) {
    return fill(string(key), arguments);
}

// A single pass from left to right: inserted arguments go straight to the output and are not
// scanned again, so an argument "50%d" appears unchanged. "%2$@ of %1$d" with 8 and "3" gives "3
// of 8".
QString KRLocalized::fill(const QString& text, const QVariantList& arguments) {
    QString out;
    out.reserve(text.size());
    int next = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        const qsizetype percent = text.indexOf(u'%', i);
        if (percent < 0) {
            out += QStringView(text).mid(i);
            break;
        }
        out += QStringView(text).mid(i, percent - i);
        if (percent + 1 < text.size() && text[percent + 1] == u'%') {
            out += u'%';
            i = percent + 2;
            continue;
        }
        const auto p = readPlaceholder(text, percent, next);
        if (!p) {
            out += u'%';
            i = percent + 1;
            continue;
        }
        // Numbering continues after the last placeholder, positional ones included: in "%2$@ %@"
        // the second takes argument 3.
        next = p->argument + 1;
        if (p->argument < arguments.size()) {
            out += render(*p, arguments[p->argument]);
        } else {
            out += QStringView(text).mid(p->start, p->end - p->start);
        }
        i = p->end;
    }
    return out;
}

// Must skip and count exactly as fill() does. "%2$@ %1$d" and "%d %@" both give "1:d", "2:@"; an
// argument used twice is listed twice.
QStringList KRLocalized::placeholders(const QString& text) {
    QStringList found;
    int next = 0;
    qsizetype i = 0;
    while ((i = text.indexOf(u'%', i)) >= 0) {
        if (i + 1 < text.size() && text[i + 1] == u'%') {
            i += 2;
            continue;
        }
        const auto p = readPlaceholder(text, i, next);
        if (!p) {
            ++i;
            continue;
        }
        next = p->argument + 1;
        found << QStringLiteral("%1:%2").arg(p->argument + 1).arg(kindOf(p->conversion));
        i = p->end;
    }
    found.sort();
    return found;
}

// The codes are also the names of the .lproj folders, and the first one is the fallback of
// preferredLanguage().
const QStringList& KRLocalized::allLanguages() {
    static const QStringList languages = {
        QStringLiteral("en"),      QStringLiteral("vi"), QStringLiteral("zh-Hans"),
        QStringLiteral("zh-Hant"), QStringLiteral("fr"), QStringLiteral("de"),
        QStringLiteral("it"),      QStringLiteral("ja"), QStringLiteral("ko"),
        QStringLiteral("pt-PT"),   QStringLiteral("es"), QStringLiteral("tr")};
    return languages;
}

bool KRLocalized::isLanguage(const QString& code) {
    return allLanguages().contains(code);
}

// Each entry is tried in full, exact code first and then its language, before the next one, so
// "de-CH" ahead of "fr" gives "de".
QString KRLocalized::preferredLanguage(const QStringList& systemLanguages) {
    for (const QString& entry : systemLanguages) {
        const QString tag = QString(entry).replace(u'_', u'-');
        for (const QString& code : allLanguages()) {
            if (tag.compare(code, Qt::CaseInsensitive) == 0) {
                return code;
            }
        }
        const QStringList parts = tag.split(u'-', Qt::SkipEmptyParts);
        if (parts.isEmpty()) {
            continue;
        }
        const QString language = parts.first().toLower();
        // The list has no bare "zh", so script or region decides. An explicit Hans outweighs the
        // region: "zh-Hans-HK" gives "zh-Hans", "zh_TW" gives "zh-Hant", and "zh" alone gives
        // "zh-Hans".
        if (language == u"zh") {
            const bool traditional = std::any_of(parts.begin() + 1, parts.end(), [](auto& p) {
                return p.compare(u"Hant", Qt::CaseInsensitive) == 0 ||
                       p.compare(u"TW", Qt::CaseInsensitive) == 0 ||
                       p.compare(u"HK", Qt::CaseInsensitive) == 0 ||
                       p.compare(u"MO", Qt::CaseInsensitive) == 0;
            });
            const bool simplified = std::any_of(parts.begin() + 1, parts.end(), [](auto& p) {
                return p.compare(u"Hans", Qt::CaseInsensitive) == 0;
            });
            return traditional && !simplified ? QStringLiteral("zh-Hant")
                                              : QStringLiteral("zh-Hans");
        }
        if (language == u"pt") {
            return QStringLiteral("pt-PT");
        }
        if (isLanguage(language)) {
            return language;
        }
    }
    return allLanguages().first();
}

QStringList KRLocalized::systemLanguages() {
    return QLocale::system().uiLanguages();
}

void KRLocalized::setLanguageSource(LanguageSource source) {
    // An empty function is stored as null, which brings back the system language. Cached tables
    // can stay, as they are kept by path and not by chosen language.
    auto shared = source ? std::make_shared<const LanguageSource>(std::move(source)) : nullptr;
    std::lock_guard lock(state().mutex);
    addStateReset();
    state().source = std::move(shared);
}
