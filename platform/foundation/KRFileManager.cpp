/*
 * Copies, removes and replaces files, links and whole folders with plain POSIX calls, reporting
 * failures as false plus a message. copyTree and removeTree do the recursive work, and the public
 * methods add the path checks and the cleanup. A replacement first builds a full copy beside the
 * destination, then renames it into place, so the slow part that is likely to fail happens before
 * the old item is touched. The first error is the one reported: cleanup steps pass a null error so
 * that they cannot overwrite it.
 */
#include "platform/foundation/KRFileManager.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QUuid>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray native(const QString& path) {
    return QFile::encodeName(path);
}

bool fail(QString* error, const QString& message) {
    if (error) {
        *error = message;
    }
    return false;
}

// Takes the reason from errno at the moment of the call, so it has to run before cleanup that
// could change errno.
bool failErrno(QString* error, const char* what, const QString& path) {
    return fail(error, QStringLiteral("%1 %2: %3")
                           .arg(QString::fromLatin1(what), path,
                                QString::fromLocal8Bit(std::strerror(errno))));
}

// Reads the whole list and closes the folder before returning, so the recursive callers hold no
// folder open per level and do not delete from one that is still being read.
QStringList entriesOf(const QString& folder) {
    QStringList names;
    DIR* dir = ::opendir(native(folder).constData());
    if (!dir) {
        return names;
    }
    while (const dirent* entry = ::readdir(dir)) {
        const QString name = QFile::decodeName(entry->d_name);
        if (name != QLatin1String(".") && name != QLatin1String("..")) {
            names << name;
        }
    }
    ::closedir(dir);
    return names;
}

bool copyFile(const QString& source, const QString& destination, mode_t mode, QString* error) {
    const int in = ::open(native(source).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (in < 0) {
        return failErrno(error, "cannot read", source);
    }
    // O_EXCL makes an existing file an error instead of overwriting it. Mode 0600 keeps the
    // content private while it is being written; the final mode is set at the end through fchmod,
    // which the umask does not affect.
    const int out = ::open(native(destination).constData(),
                           O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (out < 0) {
        ::close(in);
        return failErrno(error, "cannot create", destination);
    }
    bool ok = true;
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t got = ::read(in, buffer, sizeof buffer);
        if (got == 0) {
            break;
        }
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            ok = failErrno(error, "cannot read", source);
            break;
        }
        // write may take less than it is given: of 65536 bytes read, a first call that takes 40000
        // leaves 25536, written from offset 40000 on the next pass.
        for (ssize_t written = 0; written < got;) {
            const ssize_t put = ::write(out, buffer + written, static_cast<size_t>(got - written));
            if (put < 0 && errno == EINTR) {
                continue;
            }
            if (put < 0) {
                ok = failErrno(error, "cannot write", destination);
                break;
            }
            written += put;
        }
        if (!ok) {
            break;
        }
    }
    // The copy belongs to this user: a set-user-ID bit would hand its rights to anyone.
    if (ok && ::fchmod(out, mode & 0777) != 0) {
        ok = failErrno(error, "cannot set the mode of", destination);
    }
    // Some file systems report a failed write as late as close, so its result counts too. The
    // descriptor is closed in either case, but an earlier error keeps its message.
    if (::close(out) != 0 && ok) {
        ok = failErrno(error, "cannot write", destination);
    }
    ::close(in);
    return ok;
}

bool copyTree(const QString& source, const QString& destination, QString* error) {
    struct stat info {};
    if (::lstat(native(source).constData(), &info) != 0) {
        return failErrno(error, "cannot read", source);
    }
    if (S_ISLNK(info.st_mode)) {
        // readlink adds no terminator and cuts a long target silently, so the buffer has one spare
        // byte: a target of 11 characters gets 12, and a result of 12 means that the link grew
        // since lstat and is refused. A reported size of 0 falls back to 4096 bytes.
        QByteArray target(info.st_size > 0 ? info.st_size + 1 : 4096, '\0');
        const ssize_t length = ::readlink(native(source).constData(), target.data(),
                                          static_cast<size_t>(target.size()));
        if (length < 0 || length >= target.size()) {
            return failErrno(error, "cannot read the link", source);
        }
        target.truncate(length);
        if (::symlink(target.constData(), native(destination).constData()) != 0) {
            return failErrno(error, "cannot create", destination);
        }
        return true;
    }
    if (S_ISREG(info.st_mode)) {
        return copyFile(source, destination, info.st_mode, error);
    }
    if (!S_ISDIR(info.st_mode)) {
        return fail(error, QStringLiteral("%1 is neither a file, a link nor a folder").arg(source));
    }
    // The folder starts as 0700 and gets its real mode after its entries are in; with a source
    // mode such as 0555 set at once, nothing could be created inside.
    if (::mkdir(native(destination).constData(), 0700) != 0) {
        return failErrno(error, "cannot create", destination);
    }
    for (const QString& name : entriesOf(source)) {
        if (!copyTree(source + QLatin1Char('/') + name, destination + QLatin1Char('/') + name,
                      error)) {
            return false;
        }
    }
    if (::chmod(native(destination).constData(), info.st_mode & 0777) != 0) {
        return failErrno(error, "cannot set the mode of", destination);
    }
    return true;
}

// Empties a folder before removing it, as rmdir demands. It stops at the first failure, so part of
// the tree may already be gone when it returns false.
bool removeTree(const QString& path, QString* error) {
    struct stat info {};
    if (::lstat(native(path).constData(), &info) != 0) {
        return failErrno(error, "cannot remove", path);
    }
    if (S_ISDIR(info.st_mode)) {
        // A folder without write permission for its owner cannot lose its entries.
        if ((info.st_mode & S_IRWXU) != S_IRWXU) {
            ::chmod(native(path).constData(), (info.st_mode & 07777) | S_IRWXU);
        }
        for (const QString& name : entriesOf(path)) {
            if (!removeTree(path + QLatin1Char('/') + name, error)) {
                return false;
            }
        }
        if (::rmdir(native(path).constData()) != 0) {
            return failErrno(error, "cannot remove", path);
        }
        return true;
    }
    if (::unlink(native(path).constData()) != 0) {
        return failErrno(error, "cannot remove", path);
    }
    return true;
}

// Stays in the destination's own folder so that the later rename does not have to cross file
// systems. For "/opt/App" and "new" it gives "/opt/.App.new-" and 12 hex digits;
// isTemporarySibling relies on this form, so change both together.
QString temporarySibling(const QString& destination, const char* kind) {
    const QFileInfo info(destination);
    return info.path() + QStringLiteral("/.") + info.fileName() + QLatin1Char('.') +
           QString::fromLatin1(kind) + QLatin1Char('-') +
           QUuid::createUuid().toString(QUuid::Id128).left(12);
}

} // namespace

bool KRFileManager::itemExists(const QString& path) {
    struct stat info {};
    return !path.isEmpty() && ::lstat(native(path).constData(), &info) == 0;
}

bool KRFileManager::copyItem(const QString& source, const QString& destination, QString* error) {
    if (source.isEmpty() || destination.isEmpty()) {
        return fail(error, QStringLiteral("a copy needs a source and a destination"));
    }
    if (itemExists(destination)) {
        return fail(error, QStringLiteral("%1 exists already").arg(destination));
    }
    if (copyTree(source, destination, error)) {
        return true;
    }
    // Nothing was here before copyTree ran, so whatever is found now is its partial copy. It may
    // also have failed before creating anything.
    if (itemExists(destination)) {
        removeTree(destination, nullptr);
    }
    return false;
}

bool KRFileManager::removeItem(const QString& path, QString* error) {
    // Cleaning turns "/opt/.." into "/", which the next test catches. It also drops a trailing
    // slash, with which lstat would look at the folder behind a link instead of the link.
    const QString clean = QDir::cleanPath(path);
    if (path.isEmpty() || QDir::isRelativePath(path) || clean == QLatin1String("/")) {
        return fail(error, QStringLiteral("refusing to remove \"%1\"").arg(path));
    }
    return removeTree(clean, error);
}

bool KRFileManager::replaceItem(const QString& source, const QString& destination, QString* error) {
    if (destination.isEmpty() || QDir::isRelativePath(destination)) {
        return fail(error, QStringLiteral("refusing to install at \"%1\"").arg(destination));
    }
    const QString fresh = temporarySibling(destination, "new");
    if (!copyItem(source, fresh, error)) {
        return false;
    }
    if (!itemExists(destination)) {
        if (::rename(native(fresh).constData(), native(destination).constData()) != 0) {
            failErrno(error, "cannot move into place", destination);
            removeTree(fresh, nullptr);
            return false;
        }
        return true;
    }
    // Swapped in one step where the file system can; else the old item steps aside first and
    // comes back when the new one cannot take its place.
    if (::renameat2(AT_FDCWD, native(fresh).constData(), AT_FDCWD, native(destination).constData(),
                    RENAME_EXCHANGE) == 0) {
        // After the exchange the temporary name holds the old item, so this deletes the old one,
        // not the copy.
        removeTree(fresh, nullptr);
        return true;
    }
    // From the first rename to the second nothing is at the destination; if the second fails, the
    // old item is renamed back.
    const QString old = temporarySibling(destination, "old");
    if (::rename(native(destination).constData(), native(old).constData()) != 0) {
        failErrno(error, "cannot replace", destination);
        removeTree(fresh, nullptr);
        return false;
    }
    if (::rename(native(fresh).constData(), native(destination).constData()) != 0) {
        failErrno(error, "cannot move into place", destination);
        ::rename(native(old).constData(), native(destination).constData());
        removeTree(fresh, nullptr);
        return false;
    }
    // The new item is in place by now, so a failure to delete the old one does not fail the call.
    // What remains can be recognised by isTemporarySibling.
    removeTree(old, nullptr);
    return true;
}

bool KRFileManager::isTemporarySibling(const QString& fileName, const QString& itemName) {
    const QString prefix = QLatin1Char('.') + itemName + QLatin1Char('.');
    return fileName.startsWith(prefix + QLatin1String("new-")) ||
           fileName.startsWith(prefix + QLatin1String("old-"));
}
