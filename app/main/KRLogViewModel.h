#pragma once

#include "core/data/KRDataBinding.h"

#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>
#include <memory>

class KRSettingsDataStore;

// The four file-logging settings the file logging screen changes, each mirrored in a binding.
// They are read from the settings store once; each setter keeps the value, fires its binding and
// writes the setting, which only the sensor list broadcasts. The log file's path is the one
// setting the helper changes itself (to the day's file, or back to the log's own name), so it is
// read again before every use. Main thread only.
class KRLogViewModel {
public:
    using Clock = std::function<QDateTime()>;

    // Over the data manager's settings store.
    KRLogViewModel();
    // The clock names a log that is moved aside; the system clock when unset.
    explicit KRLogViewModel(std::shared_ptr<KRSettingsDataStore> store, Clock clock = {});

    bool fileLoggingEnabled() const { return fileLoggingEnabled_; }
    KRDataBinding<bool>& fileLoggingEnabledBinding() { return fileLoggingEnabledBinding_; }
    void setFileLoggingEnabled(bool enabled);

    // KRFileLoggingResetMode: 0 never, 1 at every start of the helper, 2 a file a day.
    quint32 fileLoggingResetMode() const { return fileLoggingResetMode_; }
    KRDataBinding<quint32>& fileLoggingResetModeBinding() { return fileLoggingResetModeBinding_; }
    void setFileLoggingResetMode(quint32 mode);

    // The full path of the log file.
    const QString& fileLoggingPath() const { return fileLoggingPath_; }
    KRDataBinding<QString>& fileLoggingPathBinding() { return fileLoggingPathBinding_; }
    void setFileLoggingPath(const QString& path);
    // The path as the settings store holds it now; the binding fires when it changed.
    QString reloadFileLoggingPath();

    const QStringList& fileLoggingSensorKeys() const { return fileLoggingSensorKeys_; }
    KRDataBinding<QStringList>& fileLoggingSensorKeysBinding() {
        return fileLoggingSensorKeysBinding_;
    }
    // The helper starts a new file with new columns when the list changes, deleting the file it
    // wrote: the file is first moved aside under a name with the time (see asideLogPath()), so no
    // history is lost. An unchanged list is not stored again.
    void setFileLoggingSensorKeys(const QStringList& keys);

    // "Kelvara_Log yyyy-MM-dd HH.mm.ss.csv" beside the log, at the given local time, with " 2",
    // " 3" ... before the extension while that name is taken. A name the helper never writes to
    // or deletes.
    static QString asideLogPath(const QString& logPath, const QDateTime& time);
    // Moves the log file at the path aside; the new path, or null when there was no log file
    // there (only a regular file with a log file's name is moved, never a link) or it could not
    // be moved.
    static QString moveLogAside(const QString& logPath, const QDateTime& time);

private:
    std::shared_ptr<KRSettingsDataStore> store_;
    Clock clock_;
    bool fileLoggingEnabled_;
    quint32 fileLoggingResetMode_;
    QString fileLoggingPath_;
    QStringList fileLoggingSensorKeys_;
    KRDataBinding<bool> fileLoggingEnabledBinding_;
    KRDataBinding<quint32> fileLoggingResetModeBinding_;
    KRDataBinding<QString> fileLoggingPathBinding_;
    KRDataBinding<QStringList> fileLoggingSensorKeysBinding_;
};
