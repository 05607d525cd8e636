/*
 * Tells which desktop application a process belongs to, from its control group or else its
 * environment, and loads that application's name and icon from its desktop entry. In
 * applicationsOfProcesses(), desktopIdOfProcess() turns a pid into an identifier and application()
 * turns that into an entry, searching the folders in order. The steps are cached in processes_ and
 * entries_; the lock taken at the start covers both, and application() itself takes none.
 * Identifiers pass isDesktopId() before they become part of a path.
 */
#include "platform/host/KRDesktopApplications.h"

#include "platform/host/KRHostFile.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QLocale>
#include <QtCore/QStandardPaths>

namespace {

const QString desktopSuffix = QStringLiteral(".desktop");

// A desktop identifier is a file name, or folder names and a file name joined by "-" for an
// entry in a subfolder ("kde-konsole" for kde/konsole.desktop). No piece may be empty or start
// with a dot, so an identifier never leads out of the applications folder.
bool isDesktopId(const QString& id) {
    if (id.isEmpty()) {
        return false;
    }
    for (const QString& piece : id.split(QLatin1Char('-'))) {
        if (piece.isEmpty() || piece.startsWith(QLatin1Char('.'))) {
            return false;
        }
        for (const QChar c : piece) {
            // isLetterOrNumber() accepts letters of many scripts, so the bound 0x80 narrows it to
            // ASCII. A slash is refused here as well.
            if (!(c.isLetterOrNumber() && c.unicode() < 0x80) && c != u'_' && c != u'.' &&
                c != u'+') {
                return false;
            }
        }
    }
    return true;
}

// Unit names escape bytes as "\xNN" ("-" in an identifier is "\x2d").
QString unescapeUnitName(const QString& text) {
    // Works on bytes, since an escape stands for one byte while a character may take several:
    // "\xc3\xa9" becomes a single letter when the whole is decoded at the end.
    QByteArray bytes = text.toUtf8();
    QByteArray out;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        bool ok = false;
        if (bytes[i] == '\\' && i + 3 < bytes.size() && bytes[i + 1] == 'x') {
            // The test on i + 3 ensures that both digits are there; a malformed escape is copied
            // as it stands. Together with the loop's own step, i += 3 passes the four bytes of
            // "\x2d".
            const int value = bytes.mid(i + 2, 2).toInt(&ok, 16);
            if (ok) {
                out.append(static_cast<char>(value));
                i += 3;
                continue;
            }
        }
        out.append(bytes[i]);
    }
    return QString::fromUtf8(out);
}

// "app-[<launcher>-]<id>-<number>.scope" or "app-[<launcher>-]<id>[@<instance>].service".
QString desktopIdOfUnit(const QString& unit) {
    if (!unit.startsWith(QLatin1String("app-"))) {
        return {};
    }
    QString body = unit.mid(4);
    QString id;
    if (body.endsWith(QLatin1String(".scope"))) {
        body.chop(6);
        // Split before unescaping, because an escaped dash belongs to the identifier:
        // "app-gnome-kde\x2dkonsole-12.scope" has the parts gnome, kde\x2dkonsole and 12, and the
        // last but one becomes kde-konsole.
        const QStringList parts = body.split(QLatin1Char('-'));
        if (parts.size() < 2) {
            return {};
        }
        id = parts.at(parts.size() - 2);
    } else if (body.endsWith(QLatin1String(".service"))) {
        body.chop(8);
        // The instance is cut off first, as dashes of its own would mislead the split below.
        const qsizetype at = body.indexOf(QLatin1Char('@'));
        if (at >= 0) {
            body.truncate(at);
        }
        id = body.split(QLatin1Char('-')).last();
    }
    // A unit of another kind, such as a slice, leaves the id empty, which isDesktopId() refuses.
    id = unescapeUnitName(id);
    return isDesktopId(id) ? id : QString();
}

// Values of desktop entries escape blanks, line ends, tabs and backslashes.
QString unescapeValue(const QString& value) {
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        // A backslash at the very end has nothing to escape and is kept.
        if (value[i] != u'\\' || i + 1 == value.size()) {
            out.append(value[i]);
            continue;
        }
        const QChar next = value[++i];
        switch (next.unicode()) {
        case 's':
            out.append(u' ');
            break;
        case 'n':
            out.append(u'\n');
            break;
        case 't':
            out.append(u'\t');
            break;
        case 'r':
            out.append(u'\r');
            break;
        default:
            // Handles the doubled backslash, and also escapes without a meaning here, which lose
            // just their backslash: "\;" becomes ";".
            out.append(next);
        }
    }
    return out;
}

// The keys of the group "Desktop Entry"; the first of a repeated key counts.
QHash<QString, QString> readEntry(const QByteArray& content) {
    QHash<QString, QString> entry;
    bool inGroup = false;
    for (const QByteArray& raw : content.split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) {
            continue;
        }
        if (line.startsWith(QLatin1Char('['))) {
            // Other groups, such as those for an application's actions, can have a Name of their
            // own that must not mix with the entry's.
            inGroup = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (inGroup && equals > 0) {
            const QString key = line.left(equals).trimmed();
            if (!entry.contains(key)) {
                // Trimmed before unescaping, so a blank written as "\s" at either end survives.
                // Localised keys keep their brackets, as in "Name[de]", the form localizedValue()
                // looks up.
                entry.insert(key, unescapeValue(line.mid(equals + 1).trimmed()));
            }
        }
    }
    return entry;
}

// The locale of messages as the environment names it, else the system's.
QString systemLocale() {
    // In order of precedence: LC_ALL overrides LC_MESSAGES, which overrides LANG. An empty
    // variable counts as unset.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const QString value = qEnvironmentVariable(name);
        if (!value.isEmpty()) {
            return value;
        }
    }
    return QLocale::system().name();
}

} // namespace

// A null locale stands for the system's; one that is empty but not null is kept and gives the
// unlocalised values.
KRDesktopApplications::KRDesktopApplications(KRHostSource source, QStringList applicationFolders,
                                             QString locale)
    : source_(std::move(source)), folders_(std::move(applicationFolders)),
      locale_(locale.isNull() ? systemLocale() : std::move(locale)) {}

// The order matters, since application() stops at the first folder with the entry: the user's own
// folder comes ahead of the shared ones.
QStringList KRDesktopApplications::defaultApplicationFolders() {
    return QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation);
}

// The result matches pids position by position, with nullopt where no application was found.
std::vector<std::optional<KRDesktopApplication>>
KRDesktopApplications::applicationsOfProcesses(const std::vector<std::int64_t>& pids) {
    std::lock_guard lock(mutex_);
    std::unordered_map<std::int64_t, QString> asked;
    std::vector<std::optional<KRDesktopApplication>> applications;
    applications.reserve(pids.size());
    for (const std::int64_t pid : pids) {
        // An empty id is remembered too, so a process without an application is not examined again
        // while callers keep asking for it.
        const auto known = processes_.find(pid);
        const QString id = known != processes_.end() ? known->second : desktopIdOfProcess(pid);
        asked.emplace(pid, id);
        applications.push_back(id.isEmpty() ? std::nullopt : application(id));
    }
    // Replaces the cache instead of adding to it: a pid left out of one call is forgotten, which
    // bounds the map and has a number that returns later looked up afresh.
    processes_ = std::move(asked);
    return applications;
}

QString KRDesktopApplications::desktopIdOfProcess(std::int64_t pid) const {
    const QString base = source_.path(QStringLiteral("/proc/")) + QString::number(pid);
    if (const auto cgroup = KRHostFile::read(base + QStringLiteral("/cgroup"))) {
        // A control group without an application unit is no final answer; the environment is tried
        // next.
        const QString id = desktopIdFromCgroup(*cgroup);
        if (!id.isEmpty()) {
            return id;
        }
    }
    // Only this user's processes let their environment be read.
    if (const auto environment = KRHostFile::read(base + QStringLiteral("/environ"))) {
        return desktopIdFromEnvironment(*environment, pid);
    }
    return QStringLiteral("");
}

QString KRDesktopApplications::desktopIdFromCgroup(const QByteArray& cgroup) {
    for (const QByteArray& line : cgroup.split('\n')) {
        // "<hierarchy>:<controllers>:<path>"; the innermost application unit of the path.
        const qsizetype second = line.indexOf(':', line.indexOf(':') + 1);
        // Without a colon the inner indexOf() gives -1, the outer search starts at 0 and fails
        // too, so such lines, the empty last one included, are skipped.
        if (second < 0) {
            continue;
        }
        const QStringList units = QString::fromUtf8(line.mid(second + 1)).split(QLatin1Char('/'));
        // Walks from the end of the path: in "/user.slice/app.slice/app-foo-12.scope" the last
        // piece is tried first and gives foo.
        for (qsizetype i = units.size() - 1; i >= 0; --i) {
            const QString id = desktopIdOfUnit(units.at(i));
            if (!id.isEmpty()) {
                return id;
            }
        }
    }
    return {};
}

QString KRDesktopApplications::desktopIdFromEnvironment(const QByteArray& environment,
                                                        std::int64_t pid) {
    QString file;
    QString launchedPid;
    for (const QByteArray& variable : environment.split('\0')) {
        // The "=" is part of the prefix; without it this test would also catch the variable ending
        // in _PID. The numbers 26 and 30 are the lengths of the two prefixes.
        if (variable.startsWith("GIO_LAUNCHED_DESKTOP_FILE=")) {
            file = QFile::decodeName(variable.mid(26));
        } else if (variable.startsWith("GIO_LAUNCHED_DESKTOP_FILE_PID=")) {
            launchedPid = QString::fromLatin1(variable.mid(30));
        }
    }
    // Children inherit the variables; only the launched process itself is the application.
    if (file.isEmpty() || launchedPid != QString::number(pid)) {
        return {};
    }
    QString id = QFileInfo(file).fileName();
    if (!id.endsWith(desktopSuffix)) {
        return {};
    }
    id.chop(desktopSuffix.size());
    return isDesktopId(id) ? id : QString();
}

QString KRDesktopApplications::localizedValue(const QHash<QString, QString>& entry,
                                              const QString& key, const QString& locale) {
    // lang_COUNTRY.ENCODING@MODIFIER; the encoding plays no part.
    QString rest = locale;
    QString modifier;
    // The modifier goes first, then the encoding: de_AT.UTF-8@euro leaves de_AT and euro, and the
    // candidates become de_AT@euro, de_AT, de@euro and de, from the narrowest to the widest.
    if (const qsizetype at = rest.indexOf(QLatin1Char('@')); at >= 0) {
        modifier = rest.mid(at + 1);
        rest.truncate(at);
    }
    if (const qsizetype dot = rest.indexOf(QLatin1Char('.')); dot >= 0) {
        rest.truncate(dot);
    }
    const qsizetype underscore = rest.indexOf(QLatin1Char('_'));
    const QString lang = underscore >= 0 ? rest.left(underscore) : rest;
    const QString country = underscore >= 0 ? rest.mid(underscore + 1) : QString();
    QStringList candidates;
    if (!country.isEmpty() && !modifier.isEmpty()) {
        candidates << lang + u'_' + country + u'@' + modifier;
    }
    if (!country.isEmpty()) {
        candidates << lang + u'_' + country;
    }
    if (!modifier.isEmpty()) {
        candidates << lang + u'@' + modifier;
    }
    candidates << lang;
    for (const QString& candidate : candidates) {
        const auto found = entry.constFind(key + u'[' + candidate + u']');
        // An empty locale makes an empty candidate, and a blank translation is no better than
        // none; both are passed over, in the end for the plain key.
        if (!candidate.isEmpty() && found != entry.constEnd() && !found->isEmpty()) {
            return *found;
        }
    }
    return entry.value(key);
}

std::optional<KRDesktopApplication> KRDesktopApplications::application(const QString& desktopId) {
    // A failed search is cached as nullopt, so the folders are not searched again for the same
    // identifier.
    const auto cached = entries_.constFind(desktopId);
    if (cached != entries_.constEnd()) {
        return *cached;
    }
    std::optional<KRDesktopApplication> found;
    for (const QString& folder : folders_) {
        const QString path = findEntry(folder, desktopId);
        if (path.isNull()) {
            continue;
        }
        // The first folder that has the entry decides, also when it hides the application.
        const auto content = KRHostFile::read(path);
        const QHash<QString, QString> entry =
            content ? readEntry(*content) : QHash<QString, QString>();
        const QString name = localizedValue(entry, QStringLiteral("Name"), locale_);
        // An unreadable file gives an empty entry and therefore no application. The type is tested
        // because desktop entries can also describe links and folders.
        if (entry.value(QStringLiteral("Type")) == QLatin1String("Application") &&
            entry.value(QStringLiteral("Hidden")) != QLatin1String("true") && !name.isEmpty()) {
            found = KRDesktopApplication{desktopId, name,
                                         localizedValue(entry, QStringLiteral("Icon"), locale_)};
        }
        break;
    }
    entries_.insert(desktopId, found);
    return found;
}

QString KRDesktopApplications::findEntry(const QString& folder, const QString& desktopId) const {
    // An entry directly in the folder wins over one in a subfolder.
    const QString file = folder + u'/' + desktopId + desktopSuffix;
    if (QFileInfo(file).isFile()) {
        return file;
    }
    // "kde-konsole" may be kde/konsole.desktop.
    for (qsizetype dash = desktopId.indexOf(u'-'); dash > 0;
         dash = desktopId.indexOf(u'-', dash + 1)) {
        // For a-b-c, folder a is tried with b-c, then folder a-b with c. The recursion ends
        // because the identifier gets shorter at each level.
        const QString subfolder = folder + u'/' + desktopId.left(dash);
        if (QFileInfo(subfolder).isDir()) {
            const QString found = findEntry(subfolder, desktopId.mid(dash + 1));
            if (!found.isNull()) {
                return found;
            }
        }
    }
    return {};
}
