#include "platform/foundation/KRUserDefaults.h"

#include "platform/foundation/KRBundle.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QStandardPaths>

#include <nlohmann/json.hpp>

#include <fcntl.h>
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

// Closes a descriptor when it goes out of scope.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd = -1) : fd_(fd) {}
    ~FileDescriptor() { reset(); }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }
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
    default:
        return QVariant();
    }
}

// One member line of the file: "key": value (without the separating comma).
std::string memberLine(const QString& key, const json& value) {
    return json(key.toStdString()).dump() + ": " + value.dump();
}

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
    case QMetaType::Double:
    case QMetaType::Float:
        *real = value.toDouble();
        *integer =
            std::isfinite(*real) && std::fabs(*real) < 9.2e18 ? static_cast<qint64>(*real) : 0;
        return true;
    case QMetaType::QString: {
        const QString text = value.toString().trimmed();
        bool ok = false;
        const qint64 i = text.toLongLong(&ok);
        if (ok) {
            *integer = i;
            *real = static_cast<double>(i);
            return true;
        }
        const double d = text.toDouble(&ok);
        if (ok) {
            return parseNumber(d, integer, real);
        }
        return false;
    }
    default:
        return false;
    }
}

bool writeAll(int fd, const std::string& data) {
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool isSafeSuiteName(const QString& name) {
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(QLatin1Char('/')) && !name.contains(QChar(0));
}

} // namespace

bool KRUserDefaults::FileIdentity::operator==(const FileIdentity& other) const {
    return exists == other.exists && device == other.device && inode == other.inode &&
           size == other.size && modified.tv_sec == other.modified.tv_sec &&
           modified.tv_nsec == other.modified.tv_nsec;
}

KRUserDefaults& KRUserDefaults::standardUserDefaults() {
    static KRUserDefaults domain([] {
        const QString identifier = KRBundle::mainBundle().bundleIdentifier();
        return identifier.isEmpty() ? QCoreApplication::applicationName() : identifier;
    }());
    return domain;
}

QString KRUserDefaults::directory() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Kelvara");
}

KRUserDefaults::KRUserDefaults(const QString& suiteName) : suiteName_(suiteName) {
    if (!isSafeSuiteName(suiteName)) {
        report(suiteName, "not a usable suite name; nothing is stored");
        return;
    }
    path_ = directory() + QLatin1Char('/') + suiteName + QStringLiteral(".json");
    lockPath_ = directory() + QLatin1Char('/') + suiteName + QStringLiteral(".lock");
}

KRUserDefaults::~KRUserDefaults() {
    holdLocked(-1);
}

void KRUserDefaults::holdLocked(int fd) const {
    if (heldFile_ >= 0) {
        ::close(heldFile_);
    }
    heldFile_ = fd;
}

KRUserDefaults::FileIdentity KRUserDefaults::currentIdentity() const {
    FileIdentity identity;
    struct stat info {};
    if (!path_.isEmpty() && ::stat(QFile::encodeName(path_).constData(), &info) == 0) {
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
    loaded_ = identity;
    if (!identity.exists) {
        entries_.clear();
        damaged_ = false;
        holdLocked(-1);
        return;
    }
    const int fd = ::open(QFile::encodeName(path_).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        report(path_, "cannot be read", QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
    std::string text;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        text.append(buffer, static_cast<std::size_t>(n));
    }
    // Holding the file open keeps its inode number from being reused by a later replacement,
    // so a changed inode always means a changed file.
    holdLocked(fd);
    struct stat info {};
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
        if (cursor != previous.end() && cursor->second.line == line) {
            // In file order, so the insertion at the end costs no search.
            next.insert(next.end(), previous.extract(cursor++));
            continue;
        }
        json member = json::parse("{" + std::string(line) + "}", nullptr, false);
        if (member.is_discarded() || !member.is_object() || member.size() != 1 ||
            member.begin().value().is_null()) {
            problems << QStringLiteral("line %1 is damaged and was skipped").arg(lineNumber);
            continue;
        }
        const QString key = QString::fromStdString(member.begin().key());
        // Entries before this key are gone from the file; this one changed.
        while (cursor != previous.end() && !(key < cursor->first)) {
            ++cursor;
        }
        next.insert_or_assign(next.end(), key,
                              Entry{std::string(line), fromJson(member.begin().value())});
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
        if (!whole.is_discarded() && whole.is_object()) {
            next.clear();
            for (auto it = whole.begin(); it != whole.end(); ++it) {
                if (!it.value().is_null()) {
                    const QString key = QString::fromStdString(it.key());
                    next[key] = Entry{memberLine(key, it.value()), fromJson(it.value())};
                }
            }
            problems.clear();
        }
    }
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
    std::unique_lock lock(mutex_);
    refreshLocked();
    const auto it = entries_.find(key);
    return it == entries_.end() ? QVariant() : it->second.value;
}

QVariantMap KRUserDefaults::dictionaryRepresentation() const {
    std::unique_lock lock(mutex_);
    refreshLocked();
    QVariantMap map;
    for (const auto& [key, entry] : entries_) {
        map.insert(key, entry.value);
    }
    return map;
}

bool KRUserDefaults::synchronize() {
    std::unique_lock lock(mutex_);
    refreshLocked();
    return !damaged_;
}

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
    return parseNumber(value, &integer, &real) && real != 0.0;
}

QString KRUserDefaults::stringForKey(const QString& key) const {
    const QVariant value = objectForKey(key);
    return value.typeId() == QMetaType::QString ? value.toString() : QString();
}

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
    std::lock_guard writing(writeMutex_);
    if (!QDir().mkpath(directory())) {
        report(path_, "folder cannot be created");
        return false;
    }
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
        if (unchanged && !damaged) {
            return true;
        }
        bool first = true;
        const auto append = [&](const std::string& line) {
            text += first ? "" : ",\n";
            text += line;
            first = false;
        };
        // Sorted by key: once the key's place is behind, no entry further on can be it.
        bool passed = false;
        for (const auto& [existing, entry] : entries_) {
            if (!passed) {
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
        if (!passed && !removing) {
            append(newLine);
        }
        text += first ? "}\n" : "\n}\n";
    }

    if (damaged) {
        const QString keep = path_ + QStringLiteral(".damaged");
        QFile::remove(keep);
        QFile::copy(path_, keep);
    }
    static std::atomic<unsigned> counter{0};
    const QString temporary =
        path_ + QStringLiteral(".tmp-%1-%2").arg(::getpid()).arg(counter.fetch_add(1));
    const QByteArray temporaryName = QFile::encodeName(temporary);
    {
        FileDescriptor out(
            ::open(temporaryName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
        if (out.get() < 0 || !writeAll(out.get(), text) || ::fsync(out.get()) != 0) {
            report(path_, "cannot be written", QString::fromLocal8Bit(std::strerror(errno)));
            ::unlink(temporaryName.constData());
            return false;
        }
    }
    if (::rename(temporaryName.constData(), QFile::encodeName(path_).constData()) != 0) {
        report(path_, "cannot be replaced", QString::fromLocal8Bit(std::strerror(errno)));
        ::unlink(temporaryName.constData());
        return false;
    }
    FileDescriptor folder(
        ::open(QFile::encodeName(directory()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() >= 0) {
        ::fsync(folder.get());
    }
    std::unique_lock lock(mutex_);
    if (removing) {
        entries_.erase(key);
    } else {
        entries_[key] = Entry{newLine, fromJson(encoded)};
    }
    damaged_ = false;
    const FileIdentity identity = currentIdentity();
    // Keep the new file open, as a load would, so its identity stays unique.
    holdLocked(::open(QFile::encodeName(path_).constData(), O_RDONLY | O_CLOEXEC));
    loaded_ = identity;
    return true;
}
