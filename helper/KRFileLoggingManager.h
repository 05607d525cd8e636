#pragma once

#include "core/data/KRSettingsDataStore.h"
#include "core/monitoring/KRSensorMonitorDelegate.h"

#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>
#include <memory>

class KRSensorDataStore;
class KRSensorMonitor;

enum KRFileLoggingResetMode : quint32 {
    KRFileLoggingResetModeNever = 0,
    KRFileLoggingResetModeOnAppStartup = 1,
    KRFileLoggingResetModeEveryDay = 2,
};

// The CSV log of the chosen sensors: one row per stored sample while logging is on, in the
// folder the user chose. The file is UTF-8, its lines separated by a line feed with none at the
// end; a new file starts with a header naming every chosen key's column, and each key keeps its
// column in every row (empty when its stored row is missing), so columns never shift. Commas in
// texts become semicolons and line breaks blanks; nothing is quoted. Only a regular file of this
// user named like a log file is ever written to or deleted: a link in its place is never
// followed, and a new file is never created through one. A failure loses the row; why is said
// once on stderr. Main thread only.
class KRFileLoggingManager : public KRSensorMonitorDelegate, public KRSettingsDataStoreDelegate {
public:
    using Clock = std::function<QDateTime()>;

    static const QString kLogBaseName;

    struct Dependencies {
        std::shared_ptr<KRSettingsDataStore> settingsDataStore;
        std::shared_ptr<KRSensorDataStore> sensorDataStore;
        // Registers the logger as its delegate, when given.
        std::shared_ptr<KRSensorMonitor> sensorMonitor;
        // The time of the rows and of the daily file names; the system clock when unset.
        Clock clock;
    };

    // A logger of its own, registered as a delegate of the monitor and the settings store.
    static std::shared_ptr<KRFileLoggingManager> create(Dependencies dependencies);

    // Fixes the file for the reset mode, then writes one row; nothing while logging is off.
    void start();
    // Writes one row at the given time into the file the settings name, with the header first
    // when the file is new.
    void startLogging(const QDateTime& now);

    void
    sensorMonitorDidReadSensors(const std::vector<std::shared_ptr<KRSensor>>& sensors) override;
    // Deletes the current log file, so the next row starts a new one with the new columns.
    void settingsDataStoreFileLoggingSensorKeysDidChange(const QStringList& keys) override;

    // Whether the path names a log file this logger may delete or append to.
    static bool isLogFileName(const QString& fileName);

private:
    struct Key {
        explicit Key() = default;
    };

public:
    KRFileLoggingManager(Key, Dependencies dependencies);

private:
    QDateTime now() const;
    void writeRow(const QString& path, const QDateTime& now);
    void reportFailure(const QString& path, const QString& problem);
    QString text(const QStringList& keys, bool withHeader, const QDateTime& now) const;
    static void removeLogFile(const QString& path);

    std::shared_ptr<KRSettingsDataStore> settingsDataStore_;
    std::shared_ptr<KRSensorDataStore> sensorDataStore_;
    std::weak_ptr<KRSensorMonitor> sensorMonitor_;
    Clock clock_;
    // The last reason a row was lost, said once; empty after a row is written.
    QString reportedFailure_;
    // Reset mode 1 deletes the file once per process.
    bool didResetOnStartup_ = false;
};
