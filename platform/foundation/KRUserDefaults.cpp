#include "platform/foundation/KRUserDefaults.h"

#include "platform/files/KRJSONNesting.h"
#include "platform/files/KRRegularFile.h"
#include "platform/foundation/KRBundle.h"
#include "platform/process/KRSharedInstance.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QStandardPaths>

#include <nlohmann/json.hpp>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string_view>

using nlohmann::json;

namespace {

// Settings take a few kilobytes; anything this large is not a suite this program wrote.
constexpr std::size_t SuiteSizeLimit = 4 * 1024 * 1024;
// A damaged file is described by its first few damaged lines and a count.
constexpr int ReportedDamagedLines = 5;

// Closes a descriptor when it goes out of scope.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd = -1) : fd_(fd) {}
    ~FileDescriptor() { reset(); }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }
    // Takes ownership of the new descriptor after closing the old one; without an argument it just
    // closes.
    void reset(int fd = -1) {
        if (fd_ >= 0) {
            ::close(fd_);
        }
        fd_ = fd;
    }

private:
    int fd_;
};

void report(const QString& path, const char* what, const QString& detail = QString()) {
    std::fprintf(stderr, "Kelvara: defaults suite %s: %s%s%s\n", qPrintable(path), what,
                 detail.isEmpty() ? "" : ": ", qPrintable(detail));
}

// Converts recursively and refuses the whole value when one nested element has no JSON form, so a
// list is never stored with gaps. On false, out may be partly filled and must not be used.
bool toJson(const QVariant& value, json& out) {
    switch (value.typeId()) {
    case QMetaType::Bool:
        out = value.toBool();
        return true;
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::Long:
    case QMetaType::SChar:
        out = static_cast<std::int64_t>(value.toLongLong());
        return true;
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
    case QMetaType::ULong:
    case QMetaType::UChar:
        out = static_cast<std::uint64_t>(value.toULongLong());
        return true;
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = value.toDouble();
        // JSON has no infinity or NaN; the library would write null, which a load does not accept
        // as a value.
        if (!std::isfinite(d)) {
            return false;
        }
        out = d;
        return true;
    }
    case QMetaType::QString:
        out = value.toString().toStdString();
        return true;
    case QMetaType::QStringList:
    case QMetaType::QVariantList: {
        out = json::array();
        for (const QVariant& item : value.toList()) {
            json element;
            if (!toJson(item, element)) {
                return false;
            }
            out.push_back(std::move(element));
        }
        return true;
    }
    case QMetaType::QVariantMap:
    case QMetaType::QVariantHash: {
        out = json::object();
        // A hash is turned into a map as well, so both kinds come back from the file as a
        // QVariantMap.
        const QVariantMap map = value.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            json element;
            if (!toJson(it.value(), element)) {
                return false;
            }
            out[it.key().toStdString()] = std::move(element);
        }
        return true;
    }
    // An invalid QVariant ends here too, so a list holding one is refused.
    default:
        return false;
    }
}

QVariant fromJson(const json& value) {
    switch (value.type()) {
    case json::value_t::boolean:
        return value.get<bool>();
    case json::value_t::number_integer:
        return QVariant::fromValue<qlonglong>(value.get<std::int64_t>());
    // The parser gives non-negative integers as unsigned. Those that fit become qlonglong, so 5
    // and -5 come back with the same type; only values above 9223372036854775807 stay unsigned.
    case json::value_t::number_unsigned: {
        const auto u = value.get<std::uint64_t>();
        if (u <= static_cast<std::uint64_t>(std::numeric_limits<qlonglong>::max())) {
            return QVariant::fromValue<qlonglong>(static_cast<qlonglong>(u));
        }
        return QVariant::fromValue<qulonglong>(u);
    }
    case json::value_t::number_float:
        return value.get<double>();
    case json::value_t::string:
        return QString::fromStdString(value.get<std::string>());
    case json::value_t::array: {
        QVariantList list;
        list.reserve(static_cast<qsizetype>(value.size()));
        for (const json& item : value) {
            list.append(fromJson(item));
        }
        return list;
    }
    case json::value_t::object: {
        QVariantMap map;
        for (auto it = value.begin(); it != value.end(); ++it) {
            map.insert(QString::fromStdString(it.key()), fromJson(it.value()));
        }
        return map;
    }
    // A null nested in an array or object becomes an invalid QVariant in its place.
    default:
        return QVariant();
    }
}

// One member line of the file: "key": value (without the separating comma).
std::string memberLine(const QString& key, const json& value) {
    // dump without an indent writes no line breaks and escapes those inside strings, so a member
    // always fits on one line. The key volume with the value 7 gives "volume": 7. Loading and
    // setObject compare this text to tell whether a value changed.
    return json(key.toStdString()).dump() + ": " + value.dump();
}

// Gives a stored value both as an integer and as a double, so each getter can pick the one it
// needs. On false neither output is written, and the callers use zero.
bool parseNumber(const QVariant& value, qint64* integer, double* real) {
    switch (value.typeId()) {
    case QMetaType::Bool:
        *integer = value.toBool() ? 1 : 0;
        *real = *integer;
        return true;
    case QMetaType::LongLong:
    case QMetaType::Int:
        *integer = value.toLongLong();
        *real = static_cast<double>(*integer);
        return true;
    case QMetaType::ULongLong:
    case QMetaType::UInt:
        *integer = static_cast<qint64>(value.toULongLong());
        *real = static_cast<double>(value.toULongLong());
        return true;
    // The fraction is cut off, so -2.7 gives the integer -2. Converting a double outside the
    // qint64 range is undefined, hence the bound just below 2^63: 1e19 gives the integer 0 while
    // the double stays 1e19.
    case QMetaType::Double:
    case QMetaType::Float:
        *real = value.toDouble();
        *integer =
            std::isfinite(*real) && std::fabs(*real) < 9.2e18 ? static_cast<qint64>(*real) : 0;
        return true;
    case QMetaType::QString: {
        const QString text = value.toString().trimmed();
        bool ok = false;
        // Tried as an integer first, because a double cannot hold every integer above 2^53
        // exactly.
        const qint64 i = text.toLongLong(&ok);
        if (ok) {
            *integer = i;
            *real = static_cast<double>(i);
            return true;
        }
        const double d = text.toDouble(&ok);
        if (ok) {
            // The argument is now a double, so this goes one level deep and no further: the text
            // 1.9 gives 1 and 1.9.
            return parseNumber(d, integer, real);
        }
        return false;
    }
    default:
        return false;
    }
}

// A value a suite can hold: not null, and nested shallowly enough to convert without running
// out of stack.
bool isStorable(const json& value) {
    return !value.is_null() && !KRJSONNesting::isTooDeep(value);
}

// "lines 3, 4 and 9", "lines 3, 4, 5, 6, 7 and 120 more".
QString damagedLinesText(const QList<int>& first, int count) {
    QStringList numbers;
    for (const int line : first) {
        numbers << QString::number(line);
    }
    QString text = count == 1 ? QStringLiteral("line ") : QStringLiteral("lines ");
    // With 7 damaged lines and the first 5 listed, the text ends in "and 2 more". Otherwise the
    // list is complete and its last number is taken off to follow the "and"; it must not be empty,
    // which holds because the caller comes here only after counting a damaged line.
    if (count > first.size()) {
        text += numbers.join(QStringLiteral(", ")) +
                QStringLiteral(" and %1 more").arg(count - first.size());
    } else {
        const QString last = numbers.takeLast();
        text += numbers.isEmpty()
                    ? last
                    : numbers.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
    }
    return text + (count == 1 ? QStringLiteral(" is damaged and was skipped")
                              : QStringLiteral(" are damaged and were skipped"));
}

// Temporary files of writers that died before renaming them ("<suite>.json.tmp-<pid>-<n>").
// Called under the suite's lock, which every writer holds while its temporary file exists.
void removeStaleTemporaries(const QString& folder, const QString& suiteFile) {
    DIR* directory = ::opendir(QFile::encodeName(folder).constData());
    if (directory == nullptr) {
        return;
    }
    const QByteArray prefix = QFile::encodeName(suiteFile) + ".tmp-";
    while (const dirent* entry = ::readdir(directory)) {
        const std::string_view name(entry->d_name);
        if (name.size() <= static_cast<std::size_t>(prefix.size()) ||
            name.compare(0, static_cast<std::size_t>(prefix.size()), prefix.constData()) != 0) {
            continue;
        }
        // For app.json.tmp-4242-0 this is 4242-0: strtol reads 4242 and stops at the dash, which
        // has to be there.
        const std::string rest(name.substr(static_cast<std::size_t>(prefix.size())));
        char* end = nullptr;
        const long pid = std::strtol(rest.c_str(), &end, 10);
        // Signal 0 only tests whether the process exists. Only ESRCH proves that the writer is
        // gone; a refusal such as EPERM means it is alive under another user, so its file stays.
        // errno is looked at only after kill has failed, which the order of these tests ensures.
        if (pid <= 0 || end == rest.c_str() || *end != '-' || pid == ::getpid() ||
            ::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) {
            continue;
        }
        ::unlinkat(::dirfd(directory), entry->d_name, 0);
    }
    ::closedir(directory);
}

// The name must be a single path component: a slash or a dot name would lead out of the folder,
// and a zero character would cut the native path short.
bool isSafeSuiteName(const QString& name) {
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(QLatin1Char('/')) && !name.contains(QChar(0));
}

} // namespace

// Device and inode reveal a replaced file, size and modification time one that was written in
// place.
bool KRUserDefaults::FileIdentity::operator==(const FileIdentity& other) const {
    return exists == other.exists && device == other.device && inode == other.inode &&
           size == other.size && modified.tv_sec == other.modified.tv_sec &&
           modified.tv_nsec == other.modified.tv_nsec;
}

KRUserDefaults& KRUserDefaults::standardUserDefaults() {
    static KRSharedInstance<KRUserDefaults> domain([] {
        const QString identifier = KRBundle::mainBundle().bundleIdentifier();
        return std::make_shared<KRUserDefaults>(
            identifier.isEmpty() ? QCoreApplication::applicationName() : identifier);
    });
    return *domain.get();
}

QString KRUserDefaults::directory() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Kelvara");
}

// Only works out the paths; the file is first read when a value is asked for. An unusable name
// leaves path_ empty, so reads find nothing and setObject returns false.
KRUserDefaults::KRUserDefaults(const QString& suiteName) : suiteName_(suiteName) {
    if (!isSafeSuiteName(suiteName)) {
        report(suiteName, "not a usable suite name; nothing is stored");
        return;
    }
    path_ = directory() + QLatin1Char('/') + suiteName + QStringLiteral(".json");
    nativePath_ = QFile::encodeName(path_);
    lockPath_ = directory() + QLatin1Char('/') + suiteName + QStringLiteral(".lock");
}

// Takes no lock, so no other thread may still be using the object.
KRUserDefaults::~KRUserDefaults() {
    holdLocked(-1);
}

// Takes ownership of the descriptor and closes the one held before; -1 holds none.
void KRUserDefaults::holdLocked(int fd) const {
    if (heldFile_ >= 0) {
        ::close(heldFile_);
    }
    heldFile_ = fd;
}

// Needs no lock, as it touches only the paths set by the constructor. Any failure of stat counts
// as a missing file.
KRUserDefaults::FileIdentity KRUserDefaults::currentIdentity() const {
    FileIdentity identity;
    struct stat info {};
    // Every read asks: the encoded path is made once.
    if (!path_.isEmpty() && ::stat(nativePath_.constData(), &info) == 0) {
        identity.exists = true;
        identity.device = info.st_dev;
        identity.inode = info.st_ino;
        identity.size = info.st_size;
        identity.modified = info.st_mtim;
    }
    return identity;
}

void KRUserDefaults::refreshLocked() const {
    const FileIdentity identity = currentIdentity();
    if (!(identity == loaded_)) {
        loadLocked(identity);
    }
}

void KRUserDefaults::loadLocked(const FileIdentity& identity) const {
    // Set before anything can fail, so an unreadable file is tried and reported once, not on every
    // read, until its identity changes.
    loaded_ = identity;
    // A missing file is an empty suite, not a damaged one.
    if (!identity.exists) {
        entries_.clear();
        damaged_ = false;
        holdLocked(-1);
        return;
    }
    std::string problem;
    const int fd = KRRegularFile::openForReading(QFile::encodeName(path_).toStdString(), problem);
    std::string text;
    const bool read = fd >= 0 && KRRegularFile::readAll(fd, SuiteSizeLimit, text, problem);
    // Holding the file open keeps its inode number from being reused by a later replacement,
    // so a changed inode always means a changed file.
    holdLocked(fd);
    if (!read) {
        // Nothing of it is usable; the first write keeps it aside and starts a new file.
        report(path_, "cannot be read", QString::fromStdString(problem));
        entries_.clear();
        damaged_ = true;
        return;
    }
    struct stat info {};
    // The file may have been replaced between the stat and the open, so the identity is taken
    // again from the descriptor that was read.
    if (::fstat(fd, &info) == 0) {
        loaded_.device = info.st_dev;
        loaded_.inode = info.st_ino;
        loaded_.size = info.st_size;
        loaded_.modified = info.st_mtim;
    }

    // Lines that did not change keep their parsed entry. Our writers keep the file sorted by
    // key, so one walk over the old entries finds them.
    Entries previous = std::move(entries_);
    auto cursor = previous.begin();
    Entries next;
    QStringList problems;
    QList<int> damagedLines;
    int damagedLineCount = 0;
    bool opened = false;
    bool closed = false;
    std::size_t start = 0;
    int lineNumber = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        ++lineNumber;
        std::string_view line(text.data() + start, end - start);
        start = end + 1;
        // Only the end of a line is trimmed, then one separating comma. An indented member still
        // parses, but it does not match a line in our own form.
        while (!line.empty() &&
               (line.back() == ' ' || line.back() == '\r' || line.back() == '\t')) {
            line.remove_suffix(1);
        }
        if (!line.empty() && line.back() == ',') {
            line.remove_suffix(1);
        }
        if (line.empty()) {
            continue;
        }
        if (line == "{" && !opened && next.empty()) {
            opened = true;
            continue;
        }
        if (line == "}") {
            closed = true;
            continue;
        }
        // The line holds key and value, so equal text means that neither changed. The map node is
        // moved over without parsing, and cursor steps on before its node is taken out.
        if (cursor != previous.end() && cursor->second.line == line) {
            // In file order, so the insertion at the end costs no search.
            next.insert(next.end(), previous.extract(cursor++));
            continue;
        }
        // Braces turn the line into a small object of its own, and the last argument makes a
        // syntax error give a discarded value instead of an exception. Two members on one line
        // fail the size check and count as damaged here.
        json member = json::parse("{" + std::string(line) + "}", nullptr, false);
        if (member.is_discarded() || !member.is_object() || member.size() != 1 ||
            !isStorable(member.begin().value())) {
            if (damagedLines.size() < ReportedDamagedLines) {
                damagedLines << lineNumber;
            }
            ++damagedLineCount;
            continue;
        }
        const QString key = QString::fromStdString(member.begin().key());
        // Entries before this key are gone from the file; this one changed.
        while (cursor != previous.end() && !(key < cursor->first)) {
            ++cursor;
        }
        // When a key comes up again, the later line wins.
        next.insert_or_assign(next.end(), key,
                              Entry{std::string(line), fromJson(member.begin().value())});
    }
    if (damagedLineCount > 0) {
        problems << damagedLinesText(damagedLines, damagedLineCount);
    }
    if (!opened) {
        problems << QStringLiteral("the opening brace is missing");
    }
    if (!closed) {
        problems << QStringLiteral("the file ends early");
    }
    if (!problems.isEmpty()) {
        // A hand-edited file may still be one valid JSON object spread over several lines.
        json whole = json::parse(text, nullptr, false);
        // Success here clears the line problems, so a file in another layout is not treated as
        // damaged. Members get their one-line text from memberLine, and the next write puts the
        // file into that form. A null member is left out without a report.
        if (!whole.is_discarded() && whole.is_object()) {
            next.clear();
            problems.clear();
            for (auto it = whole.begin(); it != whole.end(); ++it) {
                const QString key = QString::fromStdString(it.key());
                if (KRJSONNesting::isTooDeep(it.value())) {
                    problems << QStringLiteral("the value of %1 is nested too deeply and was "
                                               "skipped")
                                    .arg(key);
                } else if (!it.value().is_null()) {
                    next[key] = Entry{memberLine(key, it.value()), fromJson(it.value())};
                }
            }
        }
    }
    // Stays set until the file changes or a write replaces it; setObject then keeps the old file
    // aside.
    damaged_ = !problems.isEmpty();
    if (damaged_) {
        report(path_, "the file is damaged",
               problems.join(QStringLiteral("; ")) +
                   QStringLiteral("; %1 readable keys were kept").arg(next.size()));
    }
    entries_ = std::move(next);
}

QVariant KRUserDefaults::objectForKey(const QString& key) const {
    // The common case, an unchanged file, takes the lock shared: readers never wait for each
    // other, only for a reload.
    const FileIdentity identity = currentIdentity();
    {
        std::shared_lock lock(mutex_);
        if (identity == loaded_) {
            const auto it = entries_.find(key);
            return it == entries_.end() ? QVariant() : it->second.value;
        }
    }
    // Another thread may have reloaded between the two locks, so refreshLocked compares once more
    // and does not rely on the identity taken above.
    std::unique_lock lock(mutex_);
    refreshLocked();
    const auto it = entries_.find(key);
    return it == entries_.end() ? QVariant() : it->second.value;
}

QVariantMap KRUserDefaults::dictionaryRepresentation() const {
    // Exclusive from the start, since the refresh may replace the entries. The map is a copy, and
    // later changes do not show in it.
    std::unique_lock lock(mutex_);
    refreshLocked();
    QVariantMap map;
    for (const auto& [key, entry] : entries_) {
        map.insert(key, entry.value);
    }
    return map;
}

// Only brings the copy up to date with the file. Nothing waits to be written, because setObject
// writes before it returns; false means that the file is damaged.
bool KRUserDefaults::synchronize() {
    std::unique_lock lock(mutex_);
    refreshLocked();
    return !damaged_;
}

// A missing key and a value that is no number both give 0, so a caller cannot tell them from a
// stored 0. The text 3.7 gives 3.
qint64 KRUserDefaults::integerForKey(const QString& key) const {
    qint64 integer = 0;
    double real = 0;
    return parseNumber(objectForKey(key), &integer, &real) ? integer : 0;
}

double KRUserDefaults::doubleForKey(const QString& key) const {
    qint64 integer = 0;
    double real = 0;
    return parseNumber(objectForKey(key), &integer, &real) ? real : 0.0;
}

// Words are compared without case or outer spaces; everything else is judged as a number. "Yes"
// and "1" are true, "no" is false because it does not parse.
bool KRUserDefaults::boolForKey(const QString& key) const {
    const QVariant value = objectForKey(key);
    if (value.typeId() == QMetaType::QString) {
        const QString text = value.toString().trimmed().toLower();
        if (text == QLatin1String("yes") || text == QLatin1String("true") ||
            text == QLatin1String("y")) {
            return true;
        }
    }
    qint64 integer = 0;
    double real = 0;
    // Tests the double, so 0.5 is true although its integer part is 0.
    return parseNumber(value, &integer, &real) && real != 0.0;
}

// Numbers are not turned into text: a stored 5 gives a null string here.
QString KRUserDefaults::stringForKey(const QString& key) const {
    const QVariant value = objectForKey(key);
    return value.typeId() == QMetaType::QString ? value.toString() : QString();
}

// Stores one value, or removes the key when the value is invalid or null. On true the new file is
// in place, or nothing had to change. On false the suite file still has its old content.
bool KRUserDefaults::setObject(const QVariant& value, const QString& key) {
    if (path_.isEmpty()) {
        return false;
    }
    json encoded;
    const bool removing = !value.isValid() || value.isNull();
    if (!removing && !toJson(value, encoded)) {
        report(path_, "value not stored (unsupported type)",
               key + QStringLiteral(" (") + QString::fromLatin1(value.typeName()) +
                   QLatin1Char(')'));
        return false;
    }
    // Lines up the threads that write through this object. The lock order is this mutex, the lock
    // file, then mutex_; taking them in another order could deadlock.
    std::lock_guard writing(writeMutex_);
    if (!QDir().mkpath(directory())) {
        report(path_, "folder cannot be created");
        return false;
    }
    // A separate file is locked because the suite file is replaced by rename, and a lock on it
    // would stay with the old inode. The lock ends when this descriptor closes on return, after
    // the copy in memory has been updated.
    FileDescriptor lockFile(
        ::open(QFile::encodeName(lockPath_).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
    if (lockFile.get() < 0 || ::flock(lockFile.get(), LOCK_EX) != 0) {
        report(path_, "cannot be locked", QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    // Under the lock: start from what is on disk now, so other writers' keys survive.
    const std::string newLine = removing ? std::string() : memberLine(key, encoded);
    std::string text = "{\n";
    bool damaged = false;
    {
        std::unique_lock lock(mutex_);
        refreshLocked();
        text.reserve(static_cast<std::size_t>(loaded_.size) + newLine.size() + 8);
        damaged = damaged_;
        // What the file already holds is durable: an unchanged value costs no write.
        const auto current = entries_.find(key);
        const bool unchanged = removing
                                   ? current == entries_.end()
                                   : current != entries_.end() && current->second.line == newLine;
        // A damaged file is written even for an unchanged value, which puts the readable keys into
        // a whole file again.
        if (unchanged && !damaged) {
            return true;
        }
        bool first = true;
        const auto append = [&](const std::string& line) {
            // The separator goes before each line but the first, so the last member has no comma
            // after it.
            text += first ? "" : ",\n";
            text += line;
            first = false;
        };
        // Sorted by key: once the key's place is behind, no entry further on can be it.
        bool passed = false;
        for (const auto& [existing, entry] : entries_) {
            if (!passed) {
                // Compares in the order of the map. With keys a and c, setting b writes a, then b
                // ahead of c. Setting c gives order 0: the new line is written and the old one
                // skipped. Removing c skips it without writing anything.
                const int order = key.compare(existing);
                if (order <= 0) {
                    passed = true;
                    if (!removing) {
                        append(newLine);
                    }
                    if (order == 0) {
                        continue;
                    }
                }
            }
            append(entry.line);
        }
        // The key sorts after all existing ones, or there are none.
        if (!passed && !removing) {
            append(newLine);
        }
        // A suite without keys becomes an opening and a closing brace on two lines, which loads
        // without a problem.
        text += first ? "}\n" : "\n}\n";
    }

    const QByteArray pathName = QFile::encodeName(path_);
    // Has to happen before the rename, which takes this name away from the old file. link does not
    // overwrite, so an earlier kept file is removed first and only the latest one stays.
    if (damaged) {
        // A second name for what is there, whatever it is: copying would block on a FIFO and
        // never end on a device.
        const QByteArray keep = pathName + ".damaged";
        ::unlink(keep.constData());
        ::link(pathName.constData(), keep.constData());
    }
    removeStaleTemporaries(directory(), suiteName_ + QStringLiteral(".json"));
    // One counter for all suites of the process; with the process number it makes names such as
    // app.json.tmp-4242-0, which removeStaleTemporaries can read back.
    static std::atomic<unsigned> counter{0};
    const QString temporary =
        path_ + QStringLiteral(".tmp-%1-%2").arg(::getpid()).arg(counter.fetch_add(1));
    const QByteArray temporaryName = QFile::encodeName(temporary);
    {
        FileDescriptor out(
            ::open(temporaryName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
        // The data must be on disk before the rename. Otherwise a power failure could leave the
        // suite's name on an empty or partial file.
        if (out.get() < 0 || !KRRegularFile::writeAll(out.get(), text) || ::fsync(out.get()) != 0) {
            report(path_, "cannot be written", QString::fromLocal8Bit(std::strerror(errno)));
            ::unlink(temporaryName.constData());
            return false;
        }
    }
    // The rename swaps the file in one step, so a reader opens either the old content or the new,
    // never a mixture.
    if (::rename(temporaryName.constData(), pathName.constData()) != 0) {
        report(path_, "cannot be replaced", QString::fromLocal8Bit(std::strerror(errno)));
        ::unlink(temporaryName.constData());
        return false;
    }
    // Syncing the folder makes the rename itself durable. The new file is already in place, so a
    // folder that cannot be opened is no reason to fail.
    FileDescriptor folder(
        ::open(QFile::encodeName(directory()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() >= 0) {
        ::fsync(folder.get());
    }
    // mutex_ was free during the writing, so a reader may already have loaded the new file; this
    // update then repeats the same result.
    std::unique_lock lock(mutex_);
    if (removing) {
        entries_.erase(key);
    } else {
        // Uses the converted value and not the caller's, so a read gives the same types now as
        // after a reload: an int comes back as qlonglong, a hash as a map.
        entries_[key] = Entry{newLine, fromJson(encoded)};
    }
    damaged_ = false;
    // Taken while the lock file is still held, so no other writer that uses the lock can have
    // replaced the file since the rename.
    const FileIdentity identity = currentIdentity();
    // Keep the new file open, as a load would, so its identity stays unique.
    holdLocked(::open(pathName.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    // With the identity recorded, the next read finds the file unchanged and does not parse what
    // was just written.
    loaded_ = identity;
    return true;
}
