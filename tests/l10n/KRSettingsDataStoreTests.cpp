/*
 * Checks the settings store over the shared preference suite: defaults, what is cached, which
 * changes are broadcast and how the chosen language reaches the localized texts. SettingsStoreTest
 * gives each test a store in main mode, with a Recorder on the bus and a Listener as delegate.
 * Broadcasts are handled while the main queue runs, so a test waits with krWaitUntil() for one it
 * expects and calls settle() before it rules one out. The first-read test starts this same
 * executable again, once per locale.
 */
#include "core/data/KRFileManagerExtension.h"
#include "core/data/KRLocalized.h"
#include "core/data/KRSensorCategoryEntity.h"
#include "core/data/KRSensorEntity.h"
#include "core/data/KRSettingsDataStore.h"
#include "platform/foundation/KRDistributedNotificationCenter.h"
#include "tests/data/KRTestSensorStore.h"
#include "tests/foundation/KRTestWait.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace std::chrono_literals;

namespace {

class Recorder : public KRDistributedNotificationObserver {
public:
    void distributedNotificationReceived(const QString& name,
                                         const QVariantMap& userInfo) override {
        posts.append({name, userInfo});
    }
    int count(const QString& name) const {
        return int(std::count_if(posts.begin(), posts.end(),
                                 [&](const auto& post) { return post.first == name; }));
    }
    QList<QPair<QString, QVariantMap>> posts;
};

class Listener : public KRSettingsDataStoreDelegate {
public:
    void settingsDataStoreUpdateFrequencyDidChange(qint64 interval) override {
        intervals.push_back(interval);
    }
    void settingsDataStoreFileLoggingSensorKeysDidChange(const QStringList& keys) override {
        sensorKeys.push_back(keys);
    }
    std::vector<qint64> intervals;
    std::vector<QStringList> sensorKeys;
};

// One process's stores on a bus of this test's own, so counted broadcasts are only its own.
class SettingsStoreTest : public ::testing::Test {
protected:
    // The body runs after all members are built. process comes first among them, so the private
    // bus is in place before the default notification center is asked to observe anything.
    SettingsStoreTest()
        : process(KRAppModeMain),
          settings(std::make_shared<KRSettingsDataStore>(process.prefs, process.store)) {
        // Only these three names are recorded, so an empty posts list says nothing about others.
        for (const QString& name :
             {KRSettingsDataStore::kLanguageDidChangeNotification,
              KRSettingsDataStore::kUpdateFrequencyDidChangeNotification,
              KRSettingsDataStore::kFileLoggingSensorKeysDidChangeNotification}) {
            KRDistributedNotificationCenter::defaultCenter().addObserver(recorder, name);
        }
        settings->addDelegate(listener);
    }
    // A settings store is where KRLocalized gets its language; clearing the source here, before
    // the members are destroyed, keeps later texts from asking a store that is gone.
    ~SettingsStoreTest() override { KRLocalized::setLanguageSource(nullptr); }

    KRPrefData& prefs() { return *process.prefs; }
    // Gives a post that should not have been sent the time to arrive.
    void settle() { KRMainQueue::drainFor(300ms); }

    // A visible sensor of the category with that name and type.
    void addSensor(const QString& categoryName, qint16 type, const QString& key) {
        auto view = process.stack->viewContext();
        auto category = process.store->createOrUpdateCategoryWithName(categoryName, view);
        category->setType(type);
        auto sensor = process.store->createSensorWithKey(key, view);
        sensor->setName(key);
        sensor->setCategory(category);
    }

    KRTestSensorStore process;
    std::shared_ptr<KRSettingsDataStore> settings;
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
    std::shared_ptr<Listener> listener = std::make_shared<Listener>();
};

} // namespace

TEST_F(SettingsStoreTest, UpdateIntervalFollowsTheStoredFrequency) {
    struct Case {
        QVariant stored;
        qint64 interval;
    };
    // Stored values are indexes: 0, 1 and 2 give 2, 5 and 10. An unset value, one out of range or
    // a text falls back to 2. The store looks at the suite anew for each case, or the later ones
    // would repeat the first.
    const Case cases[] = {{QVariant(), 2}, {0, 2}, {1, 5}, {2, 10}, {7, 2}, {-1, 2}, {"x", 2}};
    for (const auto& c : cases) {
        prefs().setObject(c.stored, KRSettingsDataStore::kUpdateFrequencyKey);
        EXPECT_EQ(settings->updateInterval(), c.interval) << c.stored.toString().toStdString();
    }

    // The broadcast carries the stored index 1, while the delegate gets the interval 5 worked out
    // from it.
    settings->setUpdateFrequency(1);
    ASSERT_TRUE(krWaitUntil([&] { return !listener->intervals.empty(); }));
    EXPECT_EQ(listener->intervals, std::vector<qint64>{5});
    EXPECT_EQ(recorder->posts.first().second,
              (QVariantMap{{"KRUpdateFrequencyKey", 1u}, {"appMode", unsigned(KRAppModeMain)}}));
}

TEST_F(SettingsStoreTest, StoredLanguageIsCachedAndSettingTheSameOnePostsNothing) {
    // The locale code is null until the language has been read once.
    EXPECT_TRUE(settings->currentLocaleCode().isNull());
    prefs().setObject("fr", KRSettingsDataStore::kCurrentLanguageKey);
    EXPECT_EQ(settings->currentLanguage(), "fr");
    // Another process's change does not reach this process's cache.
    prefs().setObject("ko", KRSettingsDataStore::kCurrentLanguageKey);
    EXPECT_EQ(settings->currentLanguage(), "fr");

    // The new value is compared with the cache, not the suite: fr equals the cached fr, so nothing
    // is posted or written and the suite keeps ko.
    settings->setCurrentLanguage("fr");
    settle();
    EXPECT_EQ(recorder->count(KRSettingsDataStore::kLanguageDidChangeNotification), 0);
    EXPECT_EQ(prefs().stringForKey(KRSettingsDataStore::kCurrentLanguageKey), "ko");

    settings->setCurrentLanguage("de");
    settings->setCurrentLanguage("de");
    settle();
    EXPECT_EQ(recorder->count(KRSettingsDataStore::kLanguageDidChangeNotification), 1);
    EXPECT_EQ(settings->currentLanguage(), "de");
    EXPECT_EQ(prefs().stringForKey(KRSettingsDataStore::kCurrentLanguageKey), "de");
}

TEST_F(SettingsStoreTest, ALanguageAnotherProcessChoseReachesThisProcesssTexts) {
    prefs().setObject("fr", KRSettingsDataStore::kCurrentLanguageKey);
    // Fills the cache with fr, so that the first text below can be German only if the notification
    // renewed it.
    ASSERT_EQ(settings->currentLanguage(), "fr");
    const QString appMode = QStringLiteral("appMode");
    const auto arrive = [&](const char* stored, const QVariantMap& userInfo) {
        prefs().setObject(stored, KRSettingsDataStore::kCurrentLanguageKey);
        // Called directly with the suite already changed, so that each case is complete when the
        // call returns; nothing goes over the bus.
        settings->notificationReceived(KRSettingsDataStore::kLanguageDidChangeNotification,
                                       userInfo);
    };

    arrive("de", {{appMode, unsigned(KRAppModeMenuBar)}});
    EXPECT_EQ(KRLocalized::string("close-button"), QString::fromUtf8("Schließen"));
    EXPECT_EQ(settings->currentLanguage(), "de");
    EXPECT_EQ(settings->currentLocaleCode(), "de");
    // The sender's own store already holds what it chose.
    arrive("ja", {{appMode, unsigned(KRAppModeMain)}});
    // A post with this process's own mode leaves the cache alone, so ja in the suite is not picked
    // up.
    EXPECT_EQ(settings->currentLanguage(), "de");
    // A post without a mode comes from another process.
    arrive("zh-Hant", {});
    EXPECT_EQ(KRLocalized::string("close-button"), KRLocalized::string("close-button", "zh-Hant"));
}

TEST_F(SettingsStoreTest, LocaleCodeOfEachLanguage) {
    const std::pair<const char*, const char*> cases[] = {
        {"zh-Hans", "zh_CN"}, {"zh-Hant", "zh_TW"}, {"pt-PT", "pt_PT"}, {"fr", "fr"}, {"en", "en"}};
    for (const auto& [language, locale] : cases) {
        prefs().setObject(language, KRSettingsDataStore::kCurrentLanguageKey);
        // A new store for each case, as a single one would go on answering from its cache.
        KRSettingsDataStore store(process.prefs, process.store);
        // Read for its effect: without it the locale code would still be null.
        store.currentLanguage();
        EXPECT_EQ(store.currentLocaleCode(), locale);
    }
}

TEST_F(SettingsStoreTest, TextsFollowTheChosenLanguage) {
    prefs().setObject("de", KRSettingsDataStore::kCurrentLanguageKey);
    EXPECT_EQ(KRLocalized::string("close-button"), QString::fromUtf8("Schließen"));
    EXPECT_EQ(KRLocalized::format("fan-control-screen-condition-name-format", {3}), "Bedingung 3");

    // An empty language means the system's.
    prefs().setObject("", KRSettingsDataStore::kCurrentLanguageKey);
    // settings has de in its cache, so the changed suite needs a new store, which also takes over
    // as the source of texts.
    KRSettingsDataStore undecided(process.prefs, process.store);
    EXPECT_EQ(undecided.currentLanguage(), "");
    EXPECT_EQ(KRLocalized::string("close-button"),
              KRLocalized::string("close-button",
                                  KRLocalized::preferredLanguage(KRLocalized::systemLanguages())));

    // A code that is no interface language never becomes a path.
    prefs().setObject("../../../etc", KRSettingsDataStore::kCurrentLanguageKey);
    KRSettingsDataStore damaged(process.prefs, process.store);
    EXPECT_TRUE(KRLocalized::string("close-button").isNull());
}

TEST_F(SettingsStoreTest, LanguageIsSafeToReadFromOtherThreads) {
    prefs().setObject("ja", KRSettingsDataStore::kCurrentLanguageKey);
    std::atomic<bool> stop{false};
    std::atomic<int> reads{0};
    std::vector<std::thread> readers;
    for (int i = 0; i < 3; ++i) {
        readers.emplace_back([&] {
            while (!stop) {
                EXPECT_FALSE(KRLocalized::string("close-button").isEmpty());
                settings->currentLocaleCode();
                ++reads;
            }
        });
    }
    for (int i = 0; i < 200; ++i) {
        // Languages alternate so that each call is a real change and none is dropped as equal. The
        // last one, i = 199, is odd and leaves ko.
        settings->setCurrentLanguage(i % 2 ? QStringLiteral("ko") : QStringLiteral("zh-Hant"));
    }
    // The writer may finish before the readers get going; this makes sure at least 100 reads took
    // place before they are stopped.
    while (reads < 100) {
        std::this_thread::yield();
    }
    stop = true;
    // The threads use stop and reads by reference, so they have to end before these go out of
    // scope.
    for (auto& reader : readers) {
        reader.join();
    }
    EXPECT_EQ(settings->currentLocaleCode(), "ko");
}

// The first read in a fresh suite stores the system's preferred language; each case runs in a
// child process with the locale environment of that system.
TEST(KRSettingsDataStoreLanguage, FirstReadStoresTheSystemLanguageOnce) {
    // The variable is set for the children started below. It sends a child into the branch that
    // checks and returns, so it starts no children of its own.
    const QByteArray expected = qgetenv("KELVARA_EXPECT_LANGUAGE");
    if (!expected.isEmpty()) {
        KRTestSensorStore process(KRAppModeMain);
        KRSettingsDataStore settings(process.prefs, process.store);
        EXPECT_EQ(settings.currentLanguage(), QString::fromLatin1(expected));
        EXPECT_EQ(process.prefs->stringForKey(KRSettingsDataStore::kCurrentLanguageKey),
                  QString::fromLatin1(expected));
        // Written once: the cache answers from now on.
        process.prefs->setObject("it", KRSettingsDataStore::kCurrentLanguageKey);
        EXPECT_EQ(settings.currentLanguage(), QString::fromLatin1(expected));
        // The value it stays in the suite: the cached answer is not written back over it.
        EXPECT_EQ(process.prefs->stringForKey(KRSettingsDataStore::kCurrentLanguageKey), "it");
        return;
    }
    // Polish is no interface language and gives English, as does the C locale; Brazilian
    // Portuguese gets the Portuguese there is, pt-PT.
    const std::pair<const char*, const char*> systems[] = {{"de_DE.UTF-8", "de"},
                                                           {"pl_PL.UTF-8", "en"},
                                                           {"zh_TW.UTF-8", "zh-Hant"},
                                                           {"pt_BR.UTF-8", "pt-PT"},
                                                           {"C.UTF-8", "en"}};
    for (const auto& [locale, language] : systems) {
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // LANGUAGE can outrank LC_ALL when the list of interface languages is made, so one
        // inherited from the developer's session would decide the result.
        environment.remove("LANGUAGE");
        environment.remove("LC_MESSAGES");
        environment.insert("LC_ALL", locale);
        environment.insert("KELVARA_EXPECT_LANGUAGE", language);
        child.setProcessEnvironment(environment);
        // The filter limits the child to this test, and its exit code is not zero when an
        // expectation in it fails.
        child.start(QCoreApplication::applicationFilePath(),
                    {"--gtest_filter=KRSettingsDataStoreLanguage.*"});
        ASSERT_TRUE(child.waitForFinished(60000));
        EXPECT_EQ(child.exitCode(), 0) << locale << "\n"
                                       << child.readAllStandardOutput().toStdString();
    }
}

TEST_F(SettingsStoreTest, FileLoggingDefaults) {
    EXPECT_FALSE(settings->fileLoggingEnabled());
    EXPECT_EQ(settings->fileLoggingResetMode(), 0u);
    EXPECT_EQ(settings->fileLoggingPath(),
              KRFileManagerExtension::documentsPath() + "/Kelvara_Log.csv");
    // The default path is an answer only; reading it stores nothing.
    EXPECT_FALSE(prefs().objectForKey(KRSettingsDataStore::kFileLoggingPathKey).isValid());
    settings->setFileLoggingPath("/tmp/my log.csv");
    EXPECT_EQ(settings->fileLoggingPath(), "/tmp/my log.csv");

    // Without visible sensors the empty list is not stored.
    EXPECT_TRUE(settings->fileLoggingSensorKeys().isEmpty());
    EXPECT_FALSE(prefs().objectForKey(KRSettingsDataStore::kFileLoggingSensorsKey).isValid());

    addSensor("Voltage", 2, "VD0R");
    addSensor("Temperature", 0, "TC0P");
    addSensor("Temperature", 0, "TG0P");
    addSensor("Fan", 1, "F0Ac");
    // Categories come in the order of their type, not of creation: temperatures 0, fan 1, voltage
    // 2, although the voltage was added first.
    const QStringList expected = {"TC0P", "TG0P", "F0Ac", "VD0R"};
    EXPECT_EQ(settings->fileLoggingSensorKeys(), expected);
    EXPECT_EQ(prefs().objectForKey(KRSettingsDataStore::kFileLoggingSensorsKey).toStringList(),
              expected);
    // The stored list is what later reads return.
    addSensor("Power", 4, "PSTR");
    EXPECT_EQ(settings->fileLoggingSensorKeys(), expected);
    settle();
    // Storing the default list on the first read does not count as a change and posts nothing.
    EXPECT_EQ(recorder->count(KRSettingsDataStore::kFileLoggingSensorKeysDidChangeNotification), 0);

    settings->clearData();
    EXPECT_FALSE(prefs().objectForKey(KRSettingsDataStore::kFileLoggingPathKey).isValid());
    // Has to be checked before the main queue runs: the delegate is given a rebuilt list, and a
    // read that builds the list stores it again.
    EXPECT_FALSE(prefs().objectForKey(KRSettingsDataStore::kFileLoggingSensorsKey).isValid());
    ASSERT_TRUE(krWaitUntil([&] { return !listener->sensorKeys.empty(); }));
    EXPECT_EQ(recorder->count(KRSettingsDataStore::kFileLoggingSensorKeysDidChangeNotification), 1);
    // The delegate hears the list as it is now: built anew from the sensors.
    EXPECT_EQ(listener->sensorKeys.front(), (QStringList{"TC0P", "TG0P", "F0Ac", "VD0R", "PSTR"}));
}

TEST_F(SettingsStoreTest, HotkeyItemsComeFromTheBundleOnce) {
    const QList<KRHotkeyItem>& items = settings->hotkeyItems();
    ASSERT_EQ(items.size(), 5);
    EXPECT_EQ(items.first(), KRHotkeyItem("kPreferenceKeyOpenCloseMenu", 0,
                                          "hotkey-open-close-sensor-menu-title"));
    EXPECT_EQ(items.last(), KRHotkeyItem("kPreferenceKeyOpenCloseCPUMenu", 1,
                                         "hotkey-open-close-cpu-menu-title"));

    const QString saved = qEnvironmentVariable("KELVARA_RESOURCES");
    QTemporaryDir empty;
    // The folder holds no hotkey file, and it has to be set before the new store is made and asked
    // for its items.
    qputenv("KELVARA_RESOURCES", empty.path().toLocal8Bit());
    KRSettingsDataStore withoutFile(process.prefs, process.store);
    EXPECT_TRUE(withoutFile.hotkeyItems().isEmpty());
    qputenv("KELVARA_RESOURCES", saved.toLocal8Bit());
    // Cached for the life of the store: the file appearing later changes nothing.
    EXPECT_TRUE(withoutFile.hotkeyItems().isEmpty());
}

TEST_F(SettingsStoreTest, PlainSettingsAndTheirDefaults) {
    EXPECT_FALSE(settings->openAtLogin());
    EXPECT_EQ(settings->graphTimeRange(), 0u);
    EXPECT_EQ(settings->syncStartTime(), 0);
    EXPECT_EQ(settings->allLanguages(), (QStringList{"en", "vi", "zh-Hans", "zh-Hant", "fr", "de",
                                                     "it", "ja", "ko", "pt-PT", "es", "tr"}));
    settings->setOpenAtLogin(true);
    settings->setGraphTimeRange(2);
    settings->setSyncStartTime(1766100000);
    settings->setFileLoggingEnabled(true);
    settings->setFileLoggingResetMode(2);
    EXPECT_TRUE(settings->openAtLogin());
    EXPECT_EQ(settings->graphTimeRange(), 2u);
    EXPECT_EQ(settings->syncStartTime(), 1766100000);
    EXPECT_TRUE(settings->fileLoggingEnabled());
    EXPECT_EQ(settings->fileLoggingResetMode(), 2u);
    settle();
    // None of the five setters above posts a name the recorder listens to.
    EXPECT_TRUE(recorder->posts.isEmpty());
}
