#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QVariant>

#include <sys/stat.h>

#include <map>
#include <mutex>
#include <shared_mutex>
#include <string>

// A defaults suite (a shared suite or an application's own domain): one file under
// $XDG_CONFIG_HOME/Kelvara/, one key per line. Values are bool, integer, double, string, array
// and dictionary. Safe from any thread and from several processes at once:
// - a write merges its one key into what is on disk now, under a file lock, so processes
//   writing different keys never lose each other's updates;
// - a write is atomic (a new file renamed into place) and durable before the call returns;
// - a read costs one stat() while the file is unchanged, and reloads only when another writer
//   replaced it;
// - a damaged line (including a value nested more deeply than any setting) is reported on
//   stderr and skipped, the other keys stay readable; a file that is not a regular one (a FIFO,
//   a link to a device) or is larger than a few MiB is not read at all. The first write
//   afterwards keeps the damaged file beside the suite with the suffix ".damaged";
// - a writer removes the temporary files that writers killed mid-write left behind.
class KRUserDefaults {
public:
    explicit KRUserDefaults(const QString& suiteName);
    ~KRUserDefaults();

    KRUserDefaults(const KRUserDefaults&) = delete;
    KRUserDefaults& operator=(const KRUserDefaults&) = delete;

    const QString& suiteName() const { return suiteName_; }
    QString path() const { return path_; }

    // The stored value, or an invalid QVariant when the key is absent.
    QVariant objectForKey(const QString& key) const;
    // Writes the value, or removes the key when the value is invalid or null. False (with a line
    // on stderr) when the value has a type a suite cannot hold or the file cannot be written.
    bool setObject(const QVariant& value, const QString& key);
    bool removeObject(const QString& key) { return setObject(QVariant(), key); }

    // Typed reads with the usual conversions: numbers, bools and numeric strings convert into
    // each other; anything else reads as 0 / false.
    qint64 integerForKey(const QString& key) const;
    double doubleForKey(const QString& key) const;
    bool boolForKey(const QString& key) const;
    // Null unless the value is a string.
    QString stringForKey(const QString& key) const;

    QVariantMap dictionaryRepresentation() const;

    // Writes are durable when they return; this only picks up other processes' writes now.
    bool synchronize();

    // This application's own domain, named after its bundle identifier (or, outside a bundle,
    // the application's name).
    static KRUserDefaults& standardUserDefaults();

    // The folder that holds every suite: $XDG_CONFIG_HOME/Kelvara.
    static QString directory();

private:
    struct Entry {
        std::string line;
        QVariant value;
    };
    using Entries = std::map<QString, Entry>;

    struct FileIdentity {
        bool exists = false;
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = 0;
        timespec modified{};
        bool operator==(const FileIdentity& other) const;
    };

    FileIdentity currentIdentity() const;
    void refreshLocked() const;
    void loadLocked(const FileIdentity& identity) const;
    void holdLocked(int fd) const;

    QString suiteName_;
    QString path_;
    QByteArray nativePath_;
    QString lockPath_;
    std::mutex writeMutex_;
    mutable std::shared_mutex mutex_;
    mutable Entries entries_;
    mutable int heldFile_ = -1;
    mutable FileIdentity loaded_;
    mutable bool damaged_ = false;
};
