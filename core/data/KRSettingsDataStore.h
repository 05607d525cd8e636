#pragma once

#include "core/data/KRDataStore.h"
#include "core/data/KRHotkeyItem.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <memory>
#include <mutex>
#include <optional>

class KRPrefData;
class KRSensorDataStore;

class KRSettingsDataStoreDelegate : public virtual KRDataStoreDelegate {
public:
    // The new update interval in seconds.
    virtual void settingsDataStoreUpdateFrequencyDidChange(qint64) {}
    virtual void settingsDataStoreFileLoggingSensorKeysDidChange(const QStringList&) {}
};

// The general settings of the shared suite: open at login, update frequency, graph range,
// interface language, file logging, the helper's sync start time; and the hotkey list of the
// bundle. The hotkey list is cached for the life of the process, the language until another
// process broadcasts a new one; the language is the one KRLocalized uses while this store lives.
// All calls on the main thread, except currentLanguage(), currentLocaleCode(), updateInterval() and
// syncStartTime(), which are safe from any thread.
class KRSettingsDataStore : public KRDataStore {
public:
    static const QString kOpenAtLoginKey;
    static const QString kUpdateFrequencyKey;
    static const QString kGraphTimeRangeKey;
    static const QString kCurrentLanguageKey;
    static const QString kFileLoggingEnabledKey;
    static const QString kFileLoggingPathKey;
    static const QString kFileLoggingSensorsKey;
    static const QString kFileLoggingResetModeKey;
    static const QString kSyncStartTimeKey;

    static const QString kUpdateFrequencyDidChangeNotification;
    static const QString kLanguageDidChangeNotification;
    static const QString kFileLoggingSensorKeysDidChangeNotification;

    KRSettingsDataStore(std::shared_ptr<KRPrefData> prefData,
                        std::shared_ptr<KRSensorDataStore> sensorDataStore);
    ~KRSettingsDataStore() override;

    const std::shared_ptr<KRPrefData>& prefData() const { return prefData_; }
    void setPrefData(std::shared_ptr<KRPrefData> prefData);
    const std::shared_ptr<KRSensorDataStore>& sensorDataStore() const { return sensorDataStore_; }
    void setSensorDataStore(std::shared_ptr<KRSensorDataStore> store);

    // "en", "vi", "zh-Hans", "zh-Hant", "fr", "de", "it", "ja", "ko", "pt-PT", "es", "tr".
    const QStringList& allLanguages() const;

    bool openAtLogin() const;
    void setOpenAtLogin(bool openAtLogin);

    // 0, 1 or 2 (fast, medium, slow); broadcast.
    quint32 updateFrequency() const;
    void setUpdateFrequency(quint32 updateFrequency);
    // Seconds between samples: 10 for frequency 2, 5 for 1, 2 for anything else.
    qint64 updateInterval() const;

    // 0 hour, 1 day, 2 week.
    quint32 graphTimeRange() const;
    void setGraphTimeRange(quint32 graphTimeRange);

    // The cached language; on the first read in a process, and on the first after another
    // process broadcast its choice, the stored one, or (in a fresh suite) the system's preferred
    // language among allLanguages(), "en" when none, which is stored.
    QString currentLanguage();
    // Caches and broadcasts the code, unless it is the one already cached.
    void setCurrentLanguage(const QString& code);
    // The cached language as a locale name ("zh_CN", "zh_TW", "pt_PT", others unchanged); null
    // until the language was read or set in this process, and again after another process's
    // broadcast until the next read.
    QString currentLocaleCode() const;

    bool fileLoggingEnabled() const;
    void setFileLoggingEnabled(bool enabled);
    // The CSV log file; by default "Kelvara_Log.csv" in the documents folder (not stored).
    QString fileLoggingPath() const;
    // A null path removes the setting.
    void setFileLoggingPath(const QString& path);
    // The stored list; in a fresh suite the visible sensors of every category by type, stored
    // once there are any.
    QStringList fileLoggingSensorKeys();
    // Broadcast; nothing removes the setting.
    void setFileLoggingSensorKeys(const std::optional<QStringList>& keys);
    // Meanings: the CSV log's reset modes.
    quint32 fileLoggingResetMode() const;
    void setFileLoggingResetMode(quint32 mode);

    // Seconds since 1970 of the helper's start, 0 while it does not run.
    qint64 syncStartTime() const;
    void setSyncStartTime(qint64 seconds);

    // The bundle's "hotkey_items" list, read once; empty when the file is missing or unreadable.
    const QList<KRHotkeyItem>& hotkeyItems();

    // Removes the file-logging path and the sensor list (the latter broadcast).
    void clearData() override;

private:
    // The language cache, shared with the lookup of texts, which runs on any thread.
    struct Language {
        std::mutex mutex;
        QString cached;
        std::shared_ptr<KRPrefData> prefData;
        QString current();
    };

    std::shared_ptr<KRPrefData> prefData_;
    std::shared_ptr<KRSensorDataStore> sensorDataStore_;
    std::shared_ptr<Language> language_;
    std::optional<QList<KRHotkeyItem>> hotkeyItems_;
};
