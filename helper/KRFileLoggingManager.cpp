#include "helper/KRFileLoggingManager.h"

#include "core/data/KRDateExtension.h"
#include "core/data/KRSensorDataStore.h"
#include "core/data/KRSensorEntity.h"
#include "core/data/KRSensorFormatter.h"
#include "core/monitoring/KRSensorMonitor.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>
#include <QtCore/QSaveFile>

#include <cstdio>

const QString KRFileLoggingManager::kLogBaseName = QStringLiteral("Kelvara_Log");

namespace {

// A field of the file: no comma may split it and no line break may end its row.
QString field(QString text) {
    text.replace(QLatin1Char(','), QLatin1Char(';'));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

QString siblingPath(const QString& path, const QString& fileName) {
    return QFileInfo(path).dir().filePath(fileName);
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
    if (settingsDataStore_->fileLoggingResetMode() != KRFileLoggingResetModeEveryDay) {
        const QString logName = kLogBaseName + QStringLiteral(".csv");
        if (name != logName) {
            path = siblingPath(path, logName);
            settingsDataStore_->setFileLoggingPath(path);
        }
        if (settingsDataStore_->fileLoggingResetMode() == KRFileLoggingResetModeOnAppStartup &&
            !didResetOnStartup_) {
            didResetOnStartup_ = true;
            removeLogFile(path);
        }
    } else {
        const QString today =
            kLogBaseName + QStringLiteral(" %1.csv").arg(KRDateExtension::dateOnlyFormat(time));
        if (today != name) {
            settingsDataStore_->setFileLoggingPath(siblingPath(path, today));
        }
    }
    startLogging(time);
}

void KRFileLoggingManager::startLogging(const QDateTime& now) {
    const QStringList keys = settingsDataStore_->fileLoggingSensorKeys();
    if (keys.isEmpty()) {
        return;
    }
    const QString path = settingsDataStore_->fileLoggingPath();
    if (path.isEmpty()) {
        return;
    }
    const bool exists = QFileInfo::exists(path);
    const QByteArray bytes = text(keys, !exists, now).toUtf8();
    bool written = false;
    if (exists) {
        QFile file(path);
        written = file.open(QIODevice::WriteOnly | QIODevice::Append) &&
                  file.write(bytes) == bytes.size();
    } else {
        // The chosen folder (by default the documents folder) may not exist yet on a new system.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QSaveFile file(path);
        written =
            file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
    }
    // Said once, so a folder that stays unwritable does not flood the log every sample.
    if (written) {
        reportedWriteFailure_ = false;
    } else if (!reportedWriteFailure_) {
        std::fprintf(stderr, "Kelvara: cannot write the sensor log %s\n", qPrintable(path));
        reportedWriteFailure_ = true;
    }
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
                                 KRSensorFormatter::unitStringFromSensor(*row), keys.at(i));
            } else {
                text += QStringLiteral(",(%1)").arg(keys.at(i));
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
        text += field(KRSensorFormatter::stringValueFromSensor(*row));
        if (!row->isNormalCondition()) {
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
