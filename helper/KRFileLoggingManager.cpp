#include "helper/KRFileLoggingManager.h"

#include "core/data/KRDateExtension.h"
#include "core/data/KRSensorDataStore.h"
#include "core/data/KRSensorEntity.h"
#include "core/data/KRSensorFormatter.h"
#include "core/monitoring/KRSensorMonitor.h"
#include "platform/files/KRRegularFile.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

const QString KRFileLoggingManager::kLogBaseName = QStringLiteral("Kelvara_Log");

namespace {

// A field of the file: no comma may split it, no line break may end its row and no double quote
// may make a reader take what follows as one quoted field.
QString field(QString text) {
    text.replace(QLatin1Char(','), QLatin1Char(';'));
    text.replace(QLatin1Char('"'), QLatin1Char('\''));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

QString siblingPath(const QString& path, const QString& fileName) {
    return QFileInfo(path).dir().filePath(fileName);
}

bool writeBytes(int fd, const QByteArray& bytes) {
    return KRRegularFile::writeAll(
        fd, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

// What is at the log's path: nothing yet, or a regular file of this user, opened for
// appending. Never a link (followed, it would write wherever it points) and never a FIFO or
// device (which could block the helper or swallow the rows).
struct OpenedLog {
    int fd = -1;
    bool missing = false;
    QString refusal;
};

OpenedLog openLog(const QByteArray& path) {
    OpenedLog log;
    const int fd = ::open(path.constData(),
                          O_WRONLY | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        log.missing = error == ENOENT;
        log.refusal = error == ELOOP   ? QStringLiteral("it is a symbolic link")
                      : error == ENXIO ? QStringLiteral("it is not a regular file")
                                       : QString::fromLocal8Bit(std::strerror(error));
        return log;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        log.refusal = QStringLiteral("it is not a regular file");
    } else if (info.st_uid != ::geteuid()) {
        log.refusal = QStringLiteral("it belongs to another user");
    } else {
        log.fd = fd;
        return log;
    }
    ::close(fd);
    return log;
}

// A new log with its first text, created whole: written beside it under a temporary name, then
// given its name only while nothing (not even a link) has appeared there meanwhile.
bool createLog(const QString& path, const QByteArray& bytes, QString& problem) {
    // The chosen folder (by default the documents folder) may not exist yet on a new system.
    QDir().mkpath(QFileInfo(path).absolutePath());
    static std::atomic<unsigned> counter{0};
    const QByteArray target = QFile::encodeName(path);
    const QByteArray temporary =
        target + QStringLiteral(".tmp-%1-%2").arg(::getpid()).arg(counter++).toLatin1();
    const int fd =
        ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
        problem = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    const bool written = writeBytes(fd, bytes) && ::fsync(fd) == 0;
    const int writeError = errno;
    ::close(fd);
    bool placed = false;
    if (written) {
        placed =
            KRRegularFile::renameWithoutReplacing(temporary.toStdString(), target.toStdString());
        problem = errno == EEXIST ? QStringLiteral("another file took its name meanwhile")
                                  : QString::fromLocal8Bit(std::strerror(errno));
    } else {
        problem = QString::fromLocal8Bit(std::strerror(writeError));
    }
    ::unlink(temporary.constData());
    return placed;
}

} // namespace

std::shared_ptr<KRFileLoggingManager> KRFileLoggingManager::create(Dependencies dependencies) {
    auto monitor = dependencies.sensorMonitor;
    auto manager = std::make_shared<KRFileLoggingManager>(Key(), std::move(dependencies));
    if (monitor) {
        monitor->addDelegate(manager);
        manager->sensorMonitor_ = monitor;
    }
    if (manager->settingsDataStore_) {
        manager->settingsDataStore_->addDelegate(manager);
    }
    return manager;
}

KRFileLoggingManager::KRFileLoggingManager(Key, Dependencies dependencies)
    : settingsDataStore_(std::move(dependencies.settingsDataStore)),
      sensorDataStore_(std::move(dependencies.sensorDataStore)),
      clock_(std::move(dependencies.clock)) {}

bool KRFileLoggingManager::isLogFileName(const QString& fileName) {
    static const QRegularExpression pattern(
        QStringLiteral("^Kelvara_Log( [0-9]{4}-[0-9]{2}-[0-9]{2})?\\.csv$"));
    return pattern.match(fileName).hasMatch();
}

QDateTime KRFileLoggingManager::now() const {
    return clock_ ? clock_() : QDateTime::currentDateTime();
}

void KRFileLoggingManager::start() {
    if (!settingsDataStore_ || !settingsDataStore_->fileLoggingEnabled()) {
        return;
    }
    QString path = settingsDataStore_->fileLoggingPath();
    if (path.isEmpty()) {
        return;
    }
    // One time serves the daily file's name and the row, so a sample at midnight cannot land
    // in the file of the other day.
    const QDateTime time = now();
    const QString name = QFileInfo(path).fileName();
    const quint32 resetMode = settingsDataStore_->fileLoggingResetMode();
    if (resetMode != KRFileLoggingResetModeEveryDay) {
        const QString logName = kLogBaseName + QStringLiteral(".csv");
        if (name != logName) {
            path = siblingPath(path, logName);
            settingsDataStore_->setFileLoggingPath(path);
        }
        if (resetMode == KRFileLoggingResetModeOnAppStartup && !didResetOnStartup_) {
            didResetOnStartup_ = true;
            removeLogFile(path);
        }
    } else {
        const QString today =
            kLogBaseName + QStringLiteral(" %1.csv").arg(KRDateExtension::dateOnlyFormat(time));
        if (today != name) {
            path = siblingPath(path, today);
            settingsDataStore_->setFileLoggingPath(path);
        }
    }
    // The path just fixed, even when the suite could not store it.
    writeRow(path, time);
}

void KRFileLoggingManager::startLogging(const QDateTime& now) {
    writeRow(settingsDataStore_->fileLoggingPath(), now);
}

void KRFileLoggingManager::writeRow(const QString& path, const QDateTime& now) {
    const QStringList keys = settingsDataStore_->fileLoggingSensorKeys();
    if (keys.isEmpty() || path.isEmpty()) {
        return;
    }
    // The path may come from another process through the shared suite: only a log file is
    // ever written.
    if (!isLogFileName(QFileInfo(path).fileName())) {
        reportFailure(path, QStringLiteral("its name is not that of a log file"));
        return;
    }
    const OpenedLog log = openLog(QFile::encodeName(path));
    QString problem = log.refusal;
    bool written = false;
    if (log.fd >= 0) {
        written = writeBytes(log.fd, text(keys, false, now).toUtf8());
        if (!written) {
            problem = QString::fromLocal8Bit(std::strerror(errno));
        }
        ::close(log.fd);
    } else if (log.missing) {
        written = createLog(path, text(keys, true, now).toUtf8(), problem);
    }
    if (written) {
        reportedFailure_.clear();
    } else {
        reportFailure(path, problem);
    }
}

void KRFileLoggingManager::reportFailure(const QString& path, const QString& problem) {
    // Said once, so a log that stays unwritable does not flood stderr every sample.
    if (problem == reportedFailure_) {
        return;
    }
    reportedFailure_ = problem;
    std::fprintf(stderr, "Kelvara: the sensor log %s is not written: %s\n", qPrintable(path),
                 qPrintable(problem));
}

QString KRFileLoggingManager::text(const QStringList& keys, bool withHeader,
                                   const QDateTime& now) const {
    // The rows the monitor has just updated; before its first sample (the row written at the
    // start) the rows as the store holds them.
    QList<std::shared_ptr<KRSensorEntity>> rows;
    const auto monitor = sensorMonitor_.lock();
    if (monitor && !monitor->storedRows().isEmpty()) {
        for (const QString& key : keys) {
            rows.append(monitor->storedRows().value(key));
        }
    } else {
        const auto context = sensorDataStore_->newContext();
        for (const QString& key : keys) {
            rows.append(sensorDataStore_->getSensorByKey(key, context));
        }
    }
    QString text;
    if (withHeader) {
        text = QStringLiteral("Date,Time");
        for (qsizetype i = 0; i < keys.size(); ++i) {
            const auto& row = rows.at(i);
            if (row) {
                text += QStringLiteral(",%1 (%2) (%3)")
                            .arg(field(row->fullName()),
                                 KRSensorFormatter::unitStringFromSensor(*row), field(keys.at(i)));
            } else {
                text += QStringLiteral(",(%1)").arg(field(keys.at(i)));
            }
        }
    }
    text += QStringLiteral("\n%1,%2").arg(KRDateExtension::dateOnlyFormat(now),
                                          KRDateExtension::timeOnlyFormat(now));
    for (const auto& row : rows) {
        text += QLatin1Char(',');
        if (!row) {
            continue;
        }
        const qint16 type = row->categoryType();
        text += field(KRSensorFormatter::stringValueFromSensor(*row, type));
        if (!row->isNormalConditionForCategoryType(type)) {
            text += QStringLiteral(" (%1)").arg(
                field(KRSensorFormatter::statusDisplayFromSensor(*row)));
        }
    }
    return text;
}

void KRFileLoggingManager::sensorMonitorDidReadSensors(
    const std::vector<std::shared_ptr<KRSensor>>&) {
    start();
}

void KRFileLoggingManager::settingsDataStoreFileLoggingSensorKeysDidChange(const QStringList&) {
    if (settingsDataStore_) {
        removeLogFile(settingsDataStore_->fileLoggingPath());
    }
}

void KRFileLoggingManager::removeLogFile(const QString& path) {
    if (path.isEmpty()) {
        return;
    }
    const QFileInfo info(path);
    // The path may come from another process through the shared suite: only a log file goes,
    // never a folder, a link or anything the user named otherwise.
    if (!isLogFileName(info.fileName()) || info.isSymLink() || !info.isFile()) {
        return;
    }
    QFile::remove(path);
}
