/*
 * Turns usage events into lines of JSON and appends them to a file that several threads and
 * processes may write at once. An event goes from record(), which builds the line, to append(),
 * which opens the file afresh, locks it, checks that the path still names it, moves it aside when
 * it is full and writes. The mutex orders the threads using one sink, the file lock orders the
 * processes. The remaining functions read settings, with built-in values to fall back on, and find
 * the folder for crash reports.
 */
#include "app/shell/KRTelemetrySink.h"

#include "core/data/KRFileManagerExtension.h"
#include "platform/foundation/KRUserDefaults.h"
#include "platform/process/KRSharedInstance.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A null path, when there is no support folder, makes a sink whose record() does nothing.
QString sinkPath() {
    const QString folder = KRFileManagerExtension::applicationSupportPath();
    return folder.isNull() ? QString() : folder + QLatin1Char('/') + KRTelemetrySink::fileName;
}

} // namespace

KRTelemetrySink& KRTelemetrySink::shared() {
    static KRSharedInstance<KRTelemetrySink> sink(
        [] { return std::make_shared<KRTelemetrySink>(sinkPath()); });
    return *sink.get();
}

KRTelemetrySink::KRTelemetrySink(const QString& path, qint64 maximumSize)
    : path_(path), maximumSize_(maximumSize) {}

void KRTelemetrySink::record(const QString& service, const QString& name,
                             const QVariantMap& properties) {
    if (path_.isNull()) {
        return;
    }
    QJsonObject line;
    line.insert(QStringLiteral("time"),
                QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs));
    line.insert(QStringLiteral("service"), service);
    line.insert(QStringLiteral("name"), name);
    line.insert(QStringLiteral("properties"), QJsonObject::fromVariantMap(properties));
    // Compact JSON escapes line breaks inside strings, so the newline added here is the only one
    // and a reader can split the file by lines.
    append(QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n');
}

void KRTelemetrySink::append(const QByteArray& line) {
    std::lock_guard lock(mutex_);
    const QByteArray file = QFile::encodeName(path_);
    const QByteArray previous = QFile::encodeName(previousPath());
    // Once more after a move aside, by this process or by the other writer while this one
    // waited for the lock; a third round is a lost race, and the line is dropped.
    for (int round = 0; round < 3; ++round) {
        const int fd = ::open(file.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
        if (fd < 0) {
            return;
        }
        struct stat opened {};
        struct stat named {};
        // The size and identity are read after the lock is held, since the file may have grown or
        // been moved during the wait.
        const bool locked = ::flock(fd, LOCK_EX) == 0 && ::fstat(fd, &opened) == 0;
        // The lock belongs to the opened file, not to its name. If the device or inode differs,
        // the name now stands for another file, and the loop opens that one instead of writing to
        // the one moved aside.
        const bool current = locked && ::stat(file.constData(), &named) == 0 &&
                             named.st_dev == opened.st_dev && named.st_ino == opened.st_ino;
        if (!locked) {
            ::close(fd);
            return;
        }
        // A file that cannot be moved aside takes the line all the same.
        const bool full = opened.st_size > 0 && opened.st_size + line.size() > maximumSize_;
        if (current && full && ::rename(file.constData(), previous.constData()) == 0) {
            ::close(fd);
            continue;
        }
        if (current) {
            qsizetype written = 0;
            // A write may take just part of the line, so the loop goes on from the bytes already
            // written; an interrupted call is repeated.
            while (written < line.size()) {
                const ssize_t done = ::write(fd, line.constData() + written,
                                             static_cast<std::size_t>(line.size() - written));
                if (done < 0 && errno == EINTR) {
                    continue;
                }
                if (done <= 0) {
                    break;
                }
                written += done;
            }
            ::close(fd);
            return;
        }
        ::close(fd);
    }
}

QString KRTelemetrySink::setting(const QString& key, const QString& fallback) {
    const QString stored = KRUserDefaults::standardUserDefaults().stringForKey(key);
    // An empty stored value counts as unset, so a setting cannot be blanked.
    return stored.isEmpty() ? fallback : stored;
}

QString KRTelemetrySink::applicationSecret() {
    return setting(applicationSecretKey, QStringLiteral("5a1c7e20-3d4b-4f61-8b2e-90c4d7a3e615"));
}

QString KRTelemetrySink::applicationIdentifier() {
    return setting(applicationIdentifierKey,
                   QStringLiteral("C3D0A9F2-61E7-4B58-9D24-07F1E6B3C8A5"));
}

QString KRTelemetrySink::crashReporterAddress() {
    // The reserved top-level domain never resolves: reports stay local.
    return setting(
        crashReporterAddressKey,
        QStringLiteral("https://3f9c2a7d5e1b4c8a9d6e0f2b7a4c1e58@crash-reports.invalid/1"));
}

QString KRTelemetrySink::crashReportsPath() {
    const QString folder = KRFileManagerExtension::applicationSupportPath();
    if (folder.isNull()) {
        return QString();
    }
    const QString path = folder + QLatin1Char('/') + crashReportsFolderName;
    // The folder is made on demand; mkpath() also succeeds when it is already there.
    return QDir().mkpath(path) ? path : QString();
}
