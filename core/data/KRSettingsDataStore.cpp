/*
 * Reads and writes the general settings as keys of the shared preference suite and turns changes
 * into delegate calls. Most getters go straight to the suite; the language and the hotkey list are
 * cached in memory, and the default list of logged sensors is built from the sensor store on
 * demand. Setters that pass a notification name also broadcast, and the handlers registered in the
 * constructor answer by reading the setting again and telling the delegates, or by emptying the
 * language cache. The cache sits in a shared object behind a mutex, because text lookups reach it
 * from other threads.
 */
#include "core/data/KRSettingsDataStore.h"

#include "core/data/KRFileManagerExtension.h"
#include "core/data/KRLocalized.h"
#include "core/data/KRPrefData.h"
#include "core/data/KRSensorCategoryEntity.h"
#include "core/data/KRSensorDataStore.h"
#include "core/data/KRSensorEntity.h"
#include "core/data/KRUtils.h"

// These strings name the stored values in the suite. Changing one, even to make the naming
// uniform, orphans what users have already saved.
const QString KRSettingsDataStore::kOpenAtLoginKey = QStringLiteral("KROpenAtLogin");
const QString KRSettingsDataStore::kUpdateFrequencyKey = QStringLiteral("KRUpdateFrequencyKey");
const QString KRSettingsDataStore::kGraphTimeRangeKey = QStringLiteral("KRGraphTimeRangeKey");
const QString KRSettingsDataStore::kCurrentLanguageKey = QStringLiteral("CURRENT_LANGUAGE_KEY");
const QString KRSettingsDataStore::kFileLoggingEnabledKey =
    QStringLiteral("KRFileLoggingEnabledKey");
const QString KRSettingsDataStore::kFileLoggingPathKey = QStringLiteral("KRFileLoggingPathKey");
const QString KRSettingsDataStore::kFileLoggingSensorsKey =
    QStringLiteral("KRFileLoggingSensorsKey");
const QString KRSettingsDataStore::kFileLoggingResetModeKey =
    QStringLiteral("KRFileLoggingResetModeKey");
const QString KRSettingsDataStore::kSyncStartTimeKey = QStringLiteral("KRSyncStartTime");

// Sender and observer meet only through these strings, so processes that exchange the broadcasts
// must agree on them.
const QString KRSettingsDataStore::kUpdateFrequencyDidChangeNotification =
    QStringLiteral("KRUpdateFrequencyDidChangeNotification");
const QString KRSettingsDataStore::kLanguageDidChangeNotification =
    QStringLiteral("KRLanguageDidChangeNotification");
const QString KRSettingsDataStore::kFileLoggingSensorKeysDidChangeNotification =
    QStringLiteral("KRFileLoggingSensorKeysDidChangeNotification");

namespace {

// A value that is not a list gives an empty result. Entries that cannot be converted to text
// become empty strings rather than being dropped, so the count stays the same.
QStringList stringList(const QVariant& value) {
    const QVariantList entries = value.toList();
    QStringList keys;
    keys.reserve(entries.size());
    for (const QVariant& entry : entries) {
        keys << entry.toString();
    }
    return keys;
}

} // namespace

// The mutex is held through the whole lookup, so two threads cannot both pick a first language. It
// is not recursive: nothing called from here may ask for the language through this method again,
// or the thread deadlocks.
QString KRSettingsDataStore::Language::current() {
    std::lock_guard lock(mutex);
    if (!cached.isEmpty()) {
        return cached;
    }
    const QString stored = prefData->stringForKey(kCurrentLanguageKey);
    if (!stored.isNull()) {
        cached = stored;
        return cached;
    }
    // Never empty: the system's preferred language among the interface languages, else "en".
    cached = KRLocalized::preferredLanguage(KRLocalized::systemLanguages());
    // Stored without a notification name, so settling on a default is not announced as a change of
    // language.
    prefData->setObject(cached, kCurrentLanguageKey);
    return cached;
}

KRSettingsDataStore::KRSettingsDataStore(std::shared_ptr<KRPrefData> prefData,
                                         std::shared_ptr<KRSensorDataStore> sensorDataStore)
    : prefData_(std::move(prefData)), sensorDataStore_(std::move(sensorDataStore)),
      language_(std::make_shared<Language>()) {
    // The constructor's parameter was moved from in the initialiser list and is empty by now; the
    // member has to be used here.
    language_->prefData = prefData_;
    observe(kUpdateFrequencyDidChangeNotification, {}, [this] {
        const qint64 interval = updateInterval();
        forEachDelegate<KRSettingsDataStoreDelegate>([interval](KRSettingsDataStoreDelegate& d) {
            d.settingsDataStoreUpdateFrequencyDidChange(interval);
        });
    });
    // Another process chose a language: this one's texts take it before its views relocalise
    // on the same broadcast (the store registered before any of them).
    observe(kLanguageDidChangeNotification,
            [language = language_] {
                // The handler owns the Language object instead of capturing the store. Emptying
                // the cache is enough, since the next lookup reads the stored code.
                std::lock_guard lock(language->mutex);
                language->cached.clear();
            },
            {});
    observe(kFileLoggingSensorKeysDidChangeNotification, {}, [this] {
        const QStringList keys = fileLoggingSensorKeys();
        forEachDelegate<KRSettingsDataStoreDelegate>([&keys](KRSettingsDataStoreDelegate& d) {
            d.settingsDataStoreFileLoggingSensorKeysDidChange(keys);
        });
    });
    // Texts follow the language this store holds, from whatever thread they are looked up.
    KRLocalized::setLanguageSource([weak = std::weak_ptr<Language>(language_)] {
        // The weak pointer keeps the globally installed source from prolonging the cache's life.
        // Once its last owner is gone, the source answers with a null string.
        const auto language = weak.lock();
        return language ? language->current() : QString();
    });
}

KRSettingsDataStore::~KRSettingsDataStore() = default;

void KRSettingsDataStore::setPrefData(std::shared_ptr<KRPrefData> prefData) {
    prefData_ = std::move(prefData);
    // Lookups on other threads read this pointer under the same mutex, so the swap has to take it
    // too.
    std::lock_guard lock(language_->mutex);
    language_->prefData = prefData_;
}

void KRSettingsDataStore::setSensorDataStore(std::shared_ptr<KRSensorDataStore> store) {
    sensorDataStore_ = std::move(store);
}

const QStringList& KRSettingsDataStore::allLanguages() const {
    return KRLocalized::allLanguages();
}

bool KRSettingsDataStore::openAtLogin() const {
    return prefData_->boolForKey(kOpenAtLoginKey);
}

void KRSettingsDataStore::setOpenAtLogin(bool openAtLogin) {
    prefData_->setObject(openAtLogin, kOpenAtLoginKey);
}

quint32 KRSettingsDataStore::updateFrequency() const {
    return static_cast<quint32>(prefData_->integerForKey(kUpdateFrequencyKey));
}

void KRSettingsDataStore::setUpdateFrequency(quint32 updateFrequency) {
    prefData_->setObject(updateFrequency, kUpdateFrequencyKey,
                         kUpdateFrequencyDidChangeNotification);
}

qint64 KRSettingsDataStore::updateInterval() const {
    // Unknown stored values fall through to the default: a stored 7 gives 2 seconds, just as 0
    // does.
    switch (prefData_->integerForKey(kUpdateFrequencyKey)) {
    case 2:
        return 10;
    case 1:
        return 5;
    default:
        return 2;
    }
}

quint32 KRSettingsDataStore::graphTimeRange() const {
    return static_cast<quint32>(prefData_->integerForKey(kGraphTimeRangeKey));
}

void KRSettingsDataStore::setGraphTimeRange(quint32 graphTimeRange) {
    prefData_->setObject(graphTimeRange, kGraphTimeRangeKey);
}

QString KRSettingsDataStore::currentLanguage() {
    return language_->current();
}

void KRSettingsDataStore::setCurrentLanguage(const QString& code) {
    {
        std::lock_guard lock(language_->mutex);
        if (code == language_->cached) {
            return;
        }
        // The cache changes before the broadcast, so views that relocalise on it already find the
        // new code. The lock ends with this block because the broadcast's handler takes the same
        // mutex.
        language_->cached = code;
    }
    prefData_->setObject(code.isNull() ? QVariant() : QVariant(code), kCurrentLanguageKey,
                         kLanguageDidChangeNotification);
}

QString KRSettingsDataStore::currentLocaleCode() const {
    QString code;
    {
        std::lock_guard lock(language_->mutex);
        // Copies the code under the lock and compares afterwards. It reads the cache directly, so
        // asking for the locale never triggers the choice of a language.
        code = language_->cached;
    }
    if (code == u"zh-Hans") {
        return QStringLiteral("zh_CN");
    }
    if (code == u"zh-Hant") {
        return QStringLiteral("zh_TW");
    }
    if (code == u"pt-PT") {
        return QStringLiteral("pt_PT");
    }
    return code.isEmpty() ? QString() : code;
}

bool KRSettingsDataStore::fileLoggingEnabled() const {
    return prefData_->boolForKey(kFileLoggingEnabledKey);
}

void KRSettingsDataStore::setFileLoggingEnabled(bool enabled) {
    prefData_->setObject(enabled, kFileLoggingEnabledKey);
}

QString KRSettingsDataStore::fileLoggingPath() const {
    const QString stored = prefData_->stringForKey(kFileLoggingPathKey);
    // Only a null string selects the default path; an empty but non-null one is returned as it is.
    if (!stored.isNull()) {
        return stored;
    }
    return KRFileManagerExtension::documentsPath() + QStringLiteral("/Kelvara_Log.csv");
}

void KRSettingsDataStore::setFileLoggingPath(const QString& path) {
    prefData_->setObject(path.isNull() ? QVariant() : QVariant(path), kFileLoggingPathKey);
}

QStringList KRSettingsDataStore::fileLoggingSensorKeys() {
    const QVariant stored = prefData_->objectForKey(kFileLoggingSensorsKey);
    // Tests for presence, not content: a stored empty list is a choice to log no sensors and does
    // not bring the defaults back.
    if (stored.isValid()) {
        return stringList(stored);
    }
    QStringList keys;
    if (sensorDataStore_) {
        for (const auto& category : sensorDataStore_->allCategories()) {
            for (const auto& sensor : category->filterSensors()) {
                keys << sensor->key();
            }
        }
    }
    // An empty list is not stored, so the next read builds it again.
    if (!keys.isEmpty()) {
        // Written without a broadcast. The handler of that broadcast calls this method, so
        // announcing the default from here would report a change nobody made.
        prefData_->setObject(QVariant(QVariantList(keys.cbegin(), keys.cend())),
                             kFileLoggingSensorsKey);
    }
    return keys;
}

void KRSettingsDataStore::setFileLoggingSensorKeys(const std::optional<QStringList>& keys) {
    // An empty list is stored as such, while nullopt becomes an invalid variant that removes the
    // key. After a removal the handler's read builds the default again, so delegates may receive a
    // full list rather than an empty one.
    prefData_->setObject(keys ? QVariant(QVariantList(keys->cbegin(), keys->cend())) : QVariant(),
                         kFileLoggingSensorsKey, kFileLoggingSensorKeysDidChangeNotification);
}

quint32 KRSettingsDataStore::fileLoggingResetMode() const {
    return static_cast<quint32>(prefData_->integerForKey(kFileLoggingResetModeKey));
}

void KRSettingsDataStore::setFileLoggingResetMode(quint32 mode) {
    prefData_->setObject(mode, kFileLoggingResetModeKey);
}

qint64 KRSettingsDataStore::syncStartTime() const {
    return prefData_->integerForKey(kSyncStartTimeKey);
}

void KRSettingsDataStore::setSyncStartTime(qint64 seconds) {
    prefData_->setObject(seconds, kSyncStartTimeKey);
}

const QList<KRHotkeyItem>& KRSettingsDataStore::hotkeyItems() {
    // The optional tells "not loaded" from "loaded but empty", so a missing file is not read again
    // on later calls. The returned reference points into this store and must not outlive it.
    if (!hotkeyItems_) {
        QList<KRHotkeyItem> items;
        const QVariant list = KRUtils::loadJSONArrayFromFileName(QStringLiteral("hotkey_items"));
        for (const QVariant& entry : list.toList()) {
            items << KRHotkeyItem::itemFromDictionary(entry.toMap());
        }
        hotkeyItems_ = std::move(items);
    }
    return *hotkeyItems_;
}

// The logging switch, its reset mode and the other settings keep their values.
void KRSettingsDataStore::clearData() {
    setFileLoggingPath(QString());
    setFileLoggingSensorKeys(std::nullopt);
}
