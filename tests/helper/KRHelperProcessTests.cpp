/*
 * Runs the built helper as a separate process and judges it by what it leaves outside itself:
 * shared preferences, a CSV log, an SQLite store, bus notifications and the simulated machine's
 * state file. The fixture first runs the database builder and takes the two paths from its output;
 * a test then prepares preferences or the store, starts the helper and polls for effects. A sync
 * start time above 0 serves as the sign that the helper is up, and its return to 0 as the sign of
 * an orderly quit. Preparation comes before the start, and notifications meant for the helper come
 * after that sign.
 */
#include "app/shell/KRHotkeyManager.h"
#include "core/data/KRAppLauncher.h"
#include "core/data/KRDataManager.h"
#include "core/data/KRFanSetEntity.h"
#include "core/data/KRFileManagerExtension.h"
#include "core/data/KRNotification.h"
#include "core/data/KRNotificationDataStore.h"
#include "core/data/KRNotificationUtils.h"
#include "core/data/KRPrefData.h"
#include "core/data/KRSensorDataStore.h"
#include "core/data/KRSettingsDataStore.h"
#include "core/monitoring/KRFanController.h"
#include "helper/KRNotificationsManager.h"
#include "platform/foundation/KRApplicationIdentity.h"
#include "platform/foundation/KRDistributedNotificationCenter.h"
#include "tests/data/KRPrivateSessionBus.h"
#include "tests/foundation/KRTestWait.h"
#include "tests/helper/KRTestDisplay.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QProcess>
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusMessage>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <thread>

namespace {

const QString kHelper =
    QStringLiteral(KELVARA_BINARY_DIR
                   "/Kelvara.app/Contents/MacOS/Kelvara Helper.app/Contents/MacOS/Kelvara Helper");
const QString kSMCTool =
    QStringLiteral(KELVARA_BINARY_DIR "/Kelvara.app/Contents/MacOS/Kelvara SMC");
const QString kBuildDatabase =
    QStringLiteral(KELVARA_BINARY_DIR "/tools/build-database/kelvara-build-database");

// Keeps just the sensorKey of each notification. One without that key still adds an empty string,
// so a non-empty list proves an arrival and the test checks the value separately.
class Recorder : public KRDistributedNotificationObserver {
public:
    void distributedNotificationReceived(const QString&, const QVariantMap& info) override {
        keys.append(info.value(QStringLiteral("sensorKey")).toString());
    }
    QStringList keys;
};

// The built helper as its own process on a simulated Mac, over a store built as the main
// application builds it, on a session bus of this test alone.
class KRHelperProcessTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(bus.isValid());
        QProcess build;
        build.start(kBuildDatabase, {QStringLiteral("--file-logging")});
        ASSERT_TRUE(build.waitForFinished(60000));
        ASSERT_EQ(build.exitCode(), 0) << build.readAllStandardError().toStdString();
        const QString output = QString::fromUtf8(build.readAllStandardOutput());
        // Takes everything after the first marker to the end of the output, so the CSV path has to
        // be printed last. With "store: /t/s.db", a newline and "CSV log: /t/l.csv", this gives
        // "/t/l.csv", while the store path below is cut at its newline to "/t/s.db".
        csvPath = output.section(QStringLiteral("CSV log: "), 1).trimmed();
        storePath = output.section(QStringLiteral("store: "), 1).section(QLatin1Char('\n'), 0, 0);
        ASSERT_FALSE(csvPath.isEmpty());
        // This process plays the main application, so the mode is set before any test asks for the
        // shared data manager.
        KRDataManager::setAppMode(KRAppModeMain);
    }

    // Reached with the helper still running when a test ends without quitting it, including after
    // a failed assertion. Waiting after the kill reaps the process before the QProcess and the bus
    // are destroyed.
    void TearDown() override {
        if (helper.state() != QProcess::NotRunning) {
            helper.kill();
            helper.waitForFinished(5000);
        }
    }

    // The default argument is evaluated at each call, so the helper gets the environment as it
    // stands then. A failed assertion in here returns from this function only; the calling test
    // carries on to its own waits.
    void
    startHelper(const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment()) {
        helper.setProcessEnvironment(environment);
        // The helper's error output appears in the test's own, which helps when a wait runs out.
        helper.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        helper.start(kHelper, {});
        ASSERT_TRUE(helper.waitForStarted(10000));
    }

    // Counts newlines plus one, so an unfinished last line is included: a header and one row, both
    // ended by a newline, give 3. An empty file gives 1 and a file that can't be opened gives 0,
    // which lets callers poll before the log exists.
    int csvLines() const {
        QFile file(csvPath);
        return file.open(QIODevice::ReadOnly) ? int(file.readAll().count('\n')) + 1 : 0;
    }

    KRPrivateSessionBus bus;
    KRPrefData prefs;
    QString csvPath;
    QString storePath;
    QProcess helper;
};

TEST_F(KRHelperProcessTest, SamplesIntoStoreAndLogAnnouncesAlertsAndClearsItsStartAtQuit) {
    auto rule = std::make_shared<KRNotification>();
    rule->setIdentifier(KRNotification::kAnySensorIdentifier);
    // Low enough for the simulated machine's ordinary readings to set off the alert. The rule is
    // stored and the observer added before the helper starts, so the first alert isn't missed.
    rule->setThreshold(1);
    rule->setActive(true);
    prefs.setObject(KRNotification::itemsToDictionaries({rule}),
                    KRNotificationDataStore::kNotificationsKey);
    auto recorder = std::make_shared<Recorder>();
    KRDistributedNotificationCenter::defaultCenter().addObserver(
        recorder, KRNotificationsManager::kFireOverheatNotification);

    startHelper();
    ASSERT_TRUE(krWaitUntil([&] { return !recorder->keys.isEmpty() && csvLines() >= 3; }));
    EXPECT_EQ(recorder->keys.first(), KRNotification::kAnySensorIdentifier);
    EXPECT_GT(prefs.integerForKey(KRSettingsDataStore::kSyncStartTimeKey), 0);

    // A second helper finds the first and leaves.
    QProcess second;
    // It runs on the same private bus and must end by itself with code 0, leaving the first one
    // running.
    second.start(kHelper, {});
    ASSERT_TRUE(second.waitForFinished(20000));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(helper.state(), QProcess::Running);

    // Every row has the header's columns, as a CSV reader sees them.
    QProcess python;
    // Checks the header's first two names and that at least two more columns follow, then that
    // every row has as many cells as the header. The third cell must start with a positive number
    // before its first space, so "42 C" is read as 42. A failed assert makes Python exit with a
    // non-zero code, which the test reports with the traceback.
    python.start(
        QStringLiteral("python3"),
        {QStringLiteral("-c"),
         QStringLiteral("import csv,sys\n"
                        "rows=list(csv.reader(open(sys.argv[1],encoding='utf-8',newline='')))\n"
                        "h=rows[0]\n"
                        "assert h[:2]==['Date','Time'] and len(h)>3, h\n"
                        "assert all(len(r)==len(h) for r in rows[1:]), 'ragged'\n"
                        "assert all(r[2] and float(r[2].split(' ')[0])>0 for r in rows[1:])\n"
                        "print(len(rows))\n"),
         csvPath});
    ASSERT_TRUE(python.waitForFinished(20000));
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();

    // The samples are in the store the other applications read: the build records no extremes.
    QProcess store;
    // Read by another process while the helper still runs, so the count shows that samples are
    // written to the database during sampling, not just held in memory or saved at quit.
    store.start(
        QStringLiteral("python3"),
        {QStringLiteral("-c"),
         QStringLiteral("import sqlite3,sys\n"
                        "n=sqlite3.connect(sys.argv[1]).execute("
                        "'select count(*) from Sensor where recordedMaxValue>0').fetchone()[0]\n"
                        "assert n>0, n\n"),
         storePath});
    ASSERT_TRUE(store.waitForFinished(20000));
    EXPECT_EQ(store.exitCode(), 0) << store.readAllStandardError().toStdString();

    // Sends SIGTERM. A process that doesn't handle it is killed by the signal and reported as a
    // crash exit, so NormalExit with code 0 shows that the helper caught it and shut down in
    // order.
    helper.terminate();
    ASSERT_TRUE(helper.waitForFinished(10000));
    EXPECT_EQ(helper.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(helper.exitCode(), 0);
    EXPECT_EQ(prefs.integerForKey(KRSettingsDataStore::kSyncStartTimeKey), 0);
}

// Another process of the user sending one notification name as fast as the bus takes it, from
// a thread of its own, until it is told to stop.
class NotificationFlood {
public:
    // The thread starts in the initialiser list and uses stop_ and sent_ at once.
    explicit NotificationFlood(const QString& name)
        : thread_([this, name] {
              QDBusConnection bus = QDBusConnection::sessionBus();
              const QVariantMap info{{QStringLiteral("appMode"), 3u}};
              // The flag is looked at once per batch, so stopping can take up to 200 more signals
              // and one round trip.
              while (!stop_) {
                  for (int i = 0; i < 200; ++i) {
                      QDBusMessage signal = QDBusMessage::createSignal(
                          QStringLiteral("/com/quellar/caldrix/Notifications"),
                          QStringLiteral("com.quellar.caldrix.Notifications"), name);
                      signal << info;
                      bus.send(signal);
                  }
                  // Counts signals handed to the connection, not signals the helper has handled.
                  sent_ += 200;
                  // A round trip to the bus, so this sender's queue stays short.
                  bus.call(QDBusMessage::createMethodCall(
                      QStringLiteral("org.freedesktop.DBus"),
                      QStringLiteral("/org/freedesktop/DBus"),
                      QStringLiteral("org.freedesktop.DBus.Peer"), QStringLiteral("Ping")));
              }
          }) {}
    // Joining is required: destroying a std::thread that is still joinable terminates the program.
    // As a destructor it also runs when an assertion leaves the test early.
    ~NotificationFlood() {
        stop_ = true;
        thread_.join();
    }
    int sent() const { return sent_; }

private:
    std::atomic<bool> stop_{false};
    std::atomic<int> sent_{0};
    // Declared last, since members are initialised in declaration order: both atomics must exist
    // before the thread reads them.
    std::thread thread_;
};

TEST_F(KRHelperProcessTest, QuitAndSigtermAreAnsweredWhileAFloodOfOneNotificationGoesOn) {
    // Both rounds use the same QProcess and preferences. The first has to end with the start time
    // back at 0, or the second round's wait would be satisfied by the old value before its helper
    // is up.
    for (const bool bySignal : {true, false}) {
        startHelper();
        ASSERT_TRUE(krWaitUntil(
            [&] { return prefs.integerForKey(KRSettingsDataStore::kSyncStartTimeKey) > 0; }));
        NotificationFlood flood(KRSettingsDataStore::kUpdateFrequencyDidChangeNotification);
        // That is 100 batches of 200, so the helper is already under load when it is asked to
        // quit.
        ASSERT_TRUE(krWaitUntil([&] { return flood.sent() >= 20000; }, std::chrono::seconds(60)));
        if (bySignal) {
            helper.terminate();
        } else {
            // Sent without waiting for a reply; the process ending is the answer the test looks
            // for.
            QDBusConnection::sessionBus().send(QDBusMessage::createMethodCall(
                KRAppLauncher::helperAppBundleIdentifier, KRApplicationIdentity::objectPath,
                KRApplicationIdentity::interfaceName, QStringLiteral("Quit")));
        }
        // The limit only ends a broken test; the flood goes on until the helper has quit.
        ASSERT_TRUE(helper.waitForFinished(60000)) << (bySignal ? "SIGTERM" : "Quit");
        EXPECT_EQ(helper.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(helper.exitCode(), 0);
        EXPECT_EQ(prefs.integerForKey(KRSettingsDataStore::kSyncStartTimeKey), 0);
    }
}

// The first fan's floor in the simulated Mac's shared state (the default machine drives its fans
// through their minimum speed).
double simulatedFanMinimum() {
    // Returns the first fan's minimum from the first state file that has fans. A missing folder,
    // an unreadable file or text that doesn't parse as JSON yields no fans and finally 0, so a
    // caller can poll while the file is absent or being written.
    const QDir folder(qEnvironmentVariable("XDG_RUNTIME_DIR") + QStringLiteral("/kelvara"));
    for (const QString& name : folder.entryList({QStringLiteral("smc-*.json")}, QDir::Files)) {
        QFile file(folder.filePath(name));
        if (file.open(QIODevice::ReadOnly)) {
            const QJsonArray fans = QJsonDocument::fromJson(file.readAll())
                                        .object()
                                        .value(QStringLiteral("fans"))
                                        .toArray();
            if (!fans.isEmpty()) {
                return fans.first().toObject().value(QStringLiteral("minimum")).toDouble();
            }
        }
    }
    return 0;
}

TEST_F(KRHelperProcessTest, ManualFanSetReachesTheSimulatedFanThroughTheSMCTool) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "installing the SMC tool with its owner and mode needs root";
    }
    // The tool installed as the privilege request installs it.
    const QString tool = KRFileManagerExtension::smcExePath();
    ASSERT_FALSE(tool.isEmpty());
    ASSERT_TRUE(QDir().mkpath(QFileInfo(tool).absolutePath()));
    QProcess install;
    // Mode 6555 sets the set-user-ID and set-group-ID bits and gives everyone read and execute, so
    // the tool runs as root whoever starts it. With -T the target is taken as the file itself,
    // never as a folder to copy into.
    install.start(QStringLiteral("install"),
                  {QStringLiteral("-o"), QStringLiteral("root"), QStringLiteral("-g"),
                   QStringLiteral(KELVARA_ADMIN_GROUP), QStringLiteral("-m"),
                   QStringLiteral("6555"), QStringLiteral("-T"), kSMCTool, tool});
    ASSERT_TRUE(install.waitForFinished(20000));
    ASSERT_EQ(install.exitCode(), 0) << install.readAllStandardError().toStdString();

    auto store = KRDataManager::shared().sensorDataStore();
    // The "Manual" set the store build made.
    const auto fanSets = store->allFanSets();
    ASSERT_EQ(fanSets.size(), 1);
    const auto fanSet = fanSets.first();
    // Fan "0" is given 3000, the value the test later looks for as the simulated minimum. The set
    // is saved and chosen, and the mode set to 1, before the helper starts, because the helper
    // reads them from its own process.
    fanSet->setValueDict({{QStringLiteral("0"), 3000}});
    store->save();
    store->setManualFanSetId(fanSet->identifier());
    store->setFanControlMode(1);

    startHelper();
    ASSERT_TRUE(krWaitUntil(
        [&] { return prefs.integerForKey(KRSettingsDataStore::kSyncStartTimeKey) > 0; }));
    // Posted once the start time shows the helper is up, as a bus signal isn't kept for listeners
    // that join later.
    KRNotificationUtils::postGlobalNotification(
        KRFanController::kFanControllerShouldUpdateNotification,
        {{QStringLiteral("modeChanged"), true}});
    EXPECT_TRUE(krWaitUntil([] { return simulatedFanMinimum() == 3000; }))
        << "fan minimum " << simulatedFanMinimum();
}

TEST_F(KRHelperProcessTest, GlobalHotkeyChangesTheFanMode) {
    KRTestDisplay display;
    if (!display.isValid()) {
        GTEST_SKIP() << "no Xvfb or xdotool";
    }
    prefs.setObject(QStringLiteral("Ctrl+Alt+B"), KRHotkeyManager::kFanControlAutoBoostKey);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Set for the child alone; the test process keeps its own display.
    environment.insert(QStringLiteral("DISPLAY"), display.name());
    startHelper(environment);
    ASSERT_TRUE(krWaitUntil(
        [&] { return prefs.integerForKey(KRSettingsDataStore::kSyncStartTimeKey) > 0; }));
    // The grab is in place once the start-up has run; a press before it would be lost.
    ASSERT_TRUE(krWaitUntil([&] {
        display.sendKeys(QStringLiteral("ctrl+alt+b"));
        KRMainQueue::drainFor(std::chrono::milliseconds(300));
        return prefs.integerForKey(KRSensorDataStore::kFanControlModeKey) == 2;
    }));
}

} // namespace
