/*
 * Runs the real menu-bar and helper programs against a private X server, session bus and store,
 * and follows one alert through them. The test stores a rule, the helper samples the sensors, and
 * the notice turns up in a desktop notification server whose counts and history are read back. The
 * store is what the processes share, so the test polls it to see what they wrote. The store has to
 * be built before the data manager opens it, and the rule and the server have to be in place
 * before the programs start.
 */
#include "menubar/KRNotificationCenter.h"

#include "core/data/KRDataManager.h"
#include "core/data/KRLocalized.h"
#include "core/data/KRNotification.h"
#include "core/data/KRNotificationDataStore.h"
#include "core/data/KRPrefData.h"
#include "core/data/KRSensorDataStore.h"
#include "core/data/KRSensorEntity.h"
#include "tests/data/KRPrivateSessionBus.h"
#include "tests/foundation/KRTestWait.h"
#include "tests/helper/KRTestDisplay.h"
#include "tests/menubar/KRTestNotificationDaemon.h"
#include "tests/menubar/KRTestPrograms.h"

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QStandardPaths>
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusConnectionInterface>
#include <gtest/gtest.h>

#include <optional>

namespace {

using namespace KRTestPrograms;

// Counts the posts of a distributed notification name that this process hears.
class PostCounter : public KRDistributedNotificationObserver {
public:
    // Name and payload are ignored, so the count belongs to a single notification only as long as
    // the counter is registered for one name.
    void distributedNotificationReceived(const QString&, const QVariantMap&) override { ++count; }
    int count = 0;
};

// The built menu-bar application and helper, and the desktop's notification server, on an X
// server and a session bus of this test alone, over a store built as the main application
// builds it.
class KRNotificationCenterEndToEndTest : public testing::Test {
protected:
    // The build program has to finish before setupWithAppMode, so that the data manager opens a
    // complete store. A failed assertion or a skip here keeps the test body from running, but
    // TearDown still runs and finds both processes not running.
    void SetUp() override {
        ASSERT_TRUE(bus.isValid());
        if (!display.isValid() ||
            QStandardPaths::findExecutable(QStringLiteral("dunst")).isEmpty()) {
            GTEST_SKIP() << "no Xvfb or dunst";
        }
        QProcess build;
        build.start(kBuildDatabase, {});
        ASSERT_TRUE(build.waitForFinished(60000));
        ASSERT_EQ(build.exitCode(), 0) << build.readAllStandardError().toStdString();
        KRDataManager::setupWithAppMode(KRAppModeMain);
    }

    // Stops the programs while the bus and the display still exist, since members are destroyed
    // only after TearDown. A program that outlasts its ten seconds is killed by the QProcess
    // destructor.
    void TearDown() override {
        for (QProcess* process : {&menu, &helper}) {
            if (process->state() != QProcess::NotRunning) {
                process->terminate();
                process->waitForFinished(10000);
            }
        }
    }

    void start(QProcess& process, const QString& program) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Both values replace inherited ones, so the program draws on the test's own X server even
        // when the caller's environment names another display or platform plugin.
        environment.insert(QStringLiteral("DISPLAY"), display.name());
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(program, {});
        ASSERT_TRUE(process.waitForStarted(10000)) << program.toStdString();
    }

    // The rules as the shared suite holds them now.
    QList<std::shared_ptr<KRNotification>> storedRules() const {
        // The list is read and parsed anew at each call, which lets a polling condition notice
        // what another process has written since the last look.
        return KRNotification::itemsFromDictionaries(
            KRDataManager::shared()
                .prefData()
                ->objectForKey(KRNotificationDataStore::kNotificationsKey)
                .toList());
    }

    // Members are destroyed in reverse order, so the processes go before the display and the bus
    // they are connected to.
    KRPrivateSessionBus bus;
    KRTestDisplay display;
    QProcess menu;
    QProcess helper;
};

TEST_F(KRNotificationCenterEndToEndTest,
       HelpersAlertAppearsOnTheDesktopAndItsActionStopsReminders) {
    KRNotificationDaemon daemon(display.name());
    ASSERT_TRUE(daemon.waitUntilServing());

    KRDataManager& manager = KRDataManager::shared();
    const auto sensors = manager.sensorDataStore()->tempSensors();
    ASSERT_FALSE(sensors.isEmpty());
    const auto sensor = sensors.first();
    const auto rule = krRuleDueAtEverySample(*sensor);
    manager.notificationDataStore()->setNotifications(QList{rule});

    auto samples = std::make_shared<PostCounter>();
    KRDistributedNotificationCenter::defaultCenter().addObserver(
        samples, KRSensorDataStore::kDataDidWriteNotification);

    // A successful start says only that the process exists, not that it is ready, so the 60 second
    // wait below covers the startup of both programs as well as the first sample.
    start(menu, kMenu);
    start(helper, kHelper);
    ASSERT_TRUE(
        krWaitUntil([] { return KRNotificationDaemon::count(QStringLiteral("displayed")) == 1; },
                    std::chrono::seconds(60)));
    // Stamped by the menu-bar application, so the helper waits for the repeat delay.
    EXPECT_TRUE(krWaitUntil([&] { return storedRules().value(0)->lastTimeFired().isValid(); }));

    // The one action, "Stop Reminding", chosen as a user would.
    ASSERT_TRUE(KRNotificationDaemon::control({QStringLiteral("action"), QStringLiteral("0")}));
    ASSERT_TRUE(
        krWaitUntil([] { return KRNotificationDaemon::count(QStringLiteral("history")) == 1; }));
    EXPECT_EQ(KRNotificationDaemon::count(QStringLiteral("displayed")), 0);
    // value(0) on an empty list gives a null pointer, so this relies on the rule staying in the
    // store: stopping reminders makes it inactive, it does not remove it.
    EXPECT_TRUE(krWaitUntil([&] { return !storedRules().value(0)->active(); }));

    // The reply is an object whose "data" is a list of lists, with the entries in the first inner
    // one. If the command gives no value or a level is absent, Qt's JSON calls yield an empty
    // array, and the size check below fails instead of a crash.
    const QJsonArray history =
        QJsonDocument::fromJson(
            KRNotificationDaemon::control({QStringLiteral("history")}).value_or(QString()).toUtf8())
            .object()
            .value(QStringLiteral("data"))
            .toArray()
            .at(0)
            .toArray();
    ASSERT_EQ(history.size(), 1);
    const QJsonObject shown = history.at(0).toObject();
    EXPECT_EQ(shown.value(QStringLiteral("summary")).toObject().value(QStringLiteral("data")),
              KRLocalized::string(QStringLiteral("overheat-notification-title")));
    // The value is the one of the sample that made the rule due.
    const QString marker = QStringLiteral("\u0001");
    // The text is formatted with the marker in place of the value and escaped as a whole; only
    // then is the marker, in its escaped form, exchanged for the number pattern. Putting the
    // pattern in earlier would escape its brackets too.
    const QString pattern =
        QRegularExpression::escape(
            KRLocalized::format(QStringLiteral("overheat-notification-informative-text"),
                                {sensor->name(), marker}))
            .replace(QRegularExpression::escape(marker), QStringLiteral("[0-9.,]+°"));
    const QString body =
        shown.value(QStringLiteral("body")).toObject().value(QStringLiteral("data")).toString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^") + pattern + QStringLiteral("$"))
                    .match(body)
                    .hasMatch())
        << body.toStdString();

    // Past the repeat delay, with the helper sampling on, no reminder appears.
    QElapsedTimer sinceStop;
    sinceStop.start();
    const int samplesAtStop = samples->count;
    // Both conditions must hold: time alone would pass with a stalled helper, samples alone could
    // come before the delay is over. With a repeat delay of 10 the wait is over 12000 ms and at
    // least six more posts; the delay plus two must stay below the 90 second limit.
    ASSERT_TRUE(krWaitUntil(
        [&] {
            return sinceStop.elapsed() > (rule->repeatDelays() + 2) * 1000 &&
                   samples->count >= samplesAtStop + 6;
        },
        std::chrono::seconds(90)));
    EXPECT_EQ(KRNotificationDaemon::count(QStringLiteral("displayed")), 0);
    // An unchanged history also rules out a reminder that appeared and was closed again during the
    // wait.
    EXPECT_EQ(KRNotificationDaemon::count(QStringLiteral("history")), 1);
}

} // namespace
