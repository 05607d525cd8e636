// The built Kelvara.app as the user starts it: on an X server and a session bus of this test
// alone, from the empty folders the test process has.
#include "app/main/KRGeneralSettingsView.h"
#include "core/data/KRAppLauncher.h"
#include "core/data/KRDataManager.h"
#include "core/data/KRFanSetEntity.h"
#include "core/data/KRFileManagerExtension.h"
#include "core/data/KRNotificationUtils.h"
#include "core/data/KRPrefData.h"
#include "core/data/KRSensorDataStore.h"
#include "core/data/KRSettingsDataStore.h"
#include "core/monitoring/KRFanController.h"
#include "core/sensing/KRPermissionHelper.h"
#include "platform/foundation/KRApplicationIdentity.h"
#include "platform/foundation/KRFileManager.h"
#include "platform/foundation/KRLaunchServices.h"
#include "platform/foundation/KRMainQueue.h"
#include "platform/foundation/KRWorkspace.h"
#include "platform/launchd/KRLaunchAgentDomain.h"
#include "platform/ui/KRModalAlert.h"
#include "tests/data/KRPrivateSessionBus.h"
#include "tests/foundation/KRTestWait.h"
#include "tests/helper/KRTestDisplay.h"
#include "tests/iokit/KRTestSimulatedFan.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QTimer>
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusConnectionInterface>
#include <QtDBus/QDBusMessage>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMessageBox>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <csignal>

using namespace std::chrono_literals;

namespace {

const QString kBuiltBundle = QStringLiteral(KELVARA_BINARY_DIR "/Kelvara.app");
// The simulated MacBookPro13,2's fans: their floor, and 75 % of their range.
constexpr double kFanMinimum = 1200;
constexpr double kFanAt75Percent = 5700;

class KRMainAppProcessTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(bus.isValid());
        if (!display.isValid()) {
            GTEST_SKIP() << "no Xvfb or xdotool";
        }
        // A copy of its own: uninstall removes the bundle it runs from.
        bundle = qEnvironmentVariable("KELVARA_TEST_HOME") + "/Applications/Kelvara.app";
        ASSERT_TRUE(QDir().mkpath(QFileInfo(bundle).path()));
        QString error;
        ASSERT_TRUE(KRFileManager::copyItem(kBuiltBundle, bundle, &error)) << error.toStdString();
        environment = QProcessEnvironment::systemEnvironment();
        environment.insert("DISPLAY", display.name());
        environment.insert("QT_QPA_PLATFORM", "xcb");
        // The bundles read their own resources, and the desktop is none in particular.
        for (const char* name : {"KELVARA_RESOURCES", "XDG_CURRENT_DESKTOP", "DESKTOP_SESSION",
                                 "KDE_FULL_SESSION", "GNOME_DESKTOP_SESSION_ID"}) {
            environment.remove(QString::fromLatin1(name));
        }
    }

    void TearDown() override {
        // Nothing outlives the test's bus.
        for (const QString& identifier :
             {KRAppLauncher::mainAppBundleIdentifier, KRAppLauncher::menuAppBundleIdentifier,
              KRAppLauncher::helperAppBundleIdentifier}) {
            KRAppLauncher::terminateApp(identifier, true, nullptr);
        }
        if (kelvara.state() != QProcess::NotRunning) {
            kelvara.kill();
            kelvara.waitForFinished(5000);
        }
        KRFileManager::removeItem(bundle);
    }

    QString executable() const { return bundle + "/Contents/MacOS/Kelvara"; }

    int run(const QString& program, const QStringList& arguments, QString* output = nullptr) {
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(program, arguments);
        if (!process.waitForFinished(60000)) {
            process.kill();
            process.waitForFinished();
            return -1;
        }
        if (output) {
            *output = QString::fromUtf8(process.readAllStandardOutput()).trimmed();
        }
        return process.exitCode();
    }

    bool componentAppsRun() const {
        const bool withMenuApp =
            QFileInfo(bundle + "/Contents/MacOS/" + KRFileManagerExtension::menuAppName).isDir();
        return KRWorkspace::isRunning(KRAppLauncher::helperAppBundleIdentifier) &&
               (!withMenuApp || KRWorkspace::isRunning(KRAppLauncher::menuAppBundleIdentifier));
    }

    // The started Kelvara has built the store and its helper samples into it.
    void waitForTheRunningSystem() {
        ASSERT_TRUE(krWaitUntil(
            [&] {
                return KRWorkspace::isRunning(KRAppLauncher::mainAppBundleIdentifier) &&
                       componentAppsRun();
            },
            90s));
        ASSERT_TRUE(krWaitUntil([&] { return sampledSensors() > 0; }, 60s));
    }

    // The SMC tool installed as the privilege request installs it, and both fans of the
    // simulated Mac driven manually at 75 % by the running helper.
    void driveTheFansManually() {
        const QString tool = KRFileManagerExtension::smcExePath();
        run("install", {"-o", KRPermissionHelper::OwnerName, "-g", KRPermissionHelper::GroupName,
                        "-m", QString::number(KRPermissionHelper::RequiredMode, 8), "-T",
                        bundle + "/Contents/MacOS/" + KRFileManagerExtension::smcExeName, tool});
        ASSERT_TRUE(KRPermissionHelper::isSMCPermissionGranted());
        KRDataManager::setupWithAppMode(KRAppModeMain);
        KRSensorDataStore& store = *KRDataManager::shared().sensorDataStore();
        const auto fanSets = store.allFanSets();
        ASSERT_EQ(fanSets.size(), 1);
        fanSets.first()->setValueDict({{"0", kFanAt75Percent}, {"1", kFanAt75Percent}});
        store.save();
        store.setManualFanSetId(fanSets.first()->identifier());
        store.setFanControlMode(KRSensorDataStore::FanControlManual);
        KRNotificationUtils::postGlobalNotification(
            KRFanController::kFanControllerShouldUpdateNotification, {{"modeChanged", true}});
        ASSERT_TRUE(krWaitUntil([] { return krSimulatedFirstFan().minimum == kFanAt75Percent; }))
            << "fan minimum " << krSimulatedFirstFan().minimum;
    }

    // The fans as the system drives them, from their real minimum.
    static void expectFansWithTheSystem() {
        const KRFanState::Fan fan = krSimulatedFirstFan();
        EXPECT_FALSE(fan.forced);
        EXPECT_EQ(fan.minimum, kFanMinimum);
    }

    // Started again, Kelvara is in system mode over a store whose fans have their real minimum.
    void expectAFreshSystemInSystemMode() {
        waitForTheRunningSystem();
        EXPECT_EQ(KRPrefData().integerForKey(KRSensorDataStore::kFanControlModeKey),
                  KRSensorDataStore::FanControlSystem);
        EXPECT_FALSE(KRPrefData().objectForKey(KRSensorDataStore::kManualFanSetIdKey).isValid());
        QString minimums;
        run("python3",
            {"-c",
             "import sqlite3,sys\n"
             "print(','.join(str(r[0]) for r in sqlite3.connect(sys.argv[1]).execute("
             "'select s.minValue from Sensor s join Category c on s.category=c._pk"
             " where c.type=1 and s.key in (0,1) order by s.key')))\n",
             KRFileManagerExtension::appGroupURL().toLocalFile() + "/Database.sqlite"},
            &minimums);
        EXPECT_EQ(minimums, "1200.0,1200.0");
        expectFansWithTheSystem();
    }

    // Uninstall, from the application menu, confirmed in its alert; keys that came before a
    // menu or an alert was up are sent again. Whether Kelvara ended.
    bool uninstallFromTheMenu() {
        return krWaitUntil(
            [&] {
                if (windowShows("^Uninstall Kelvara$")) {
                    run("xdotool", {"search", "--onlyvisible", "--name", "^Uninstall Kelvara$",
                                    "windowfocus", "--sync", "key", "alt+u"});
                } else {
                    run("xdotool", {"search", "--onlyvisible", "--name", "^Kelvara$", "windowfocus",
                                    "--sync", "key", "alt+k"});
                    KRMainQueue::drainFor(1s);
                    run("xdotool", {"key", "u"});
                }
                return kelvara.waitForFinished(3000);
            },
            120s);
    }

    // The ids of the first Kelvara's windows on screen.
    QStringList visibleWindows() {
        QString ids;
        run("xdotool", {"search", "--onlyvisible", "--pid", QString::number(kelvara.processId())},
            &ids);
        return ids.split('\n', Qt::SkipEmptyParts);
    }

    bool windowShows(const QString& title) {
        QString found;
        return run("xdotool", {"search", "--onlyvisible", "--name", title}, &found) == 0 &&
               !found.isEmpty();
    }

    // Starts the first Kelvara and waits until it shows its window and the helper has sampled.
    void startKelvara() {
        kelvara.setProcessEnvironment(environment);
        kelvara.setProcessChannelMode(QProcess::ForwardedChannels);
        kelvara.start(executable(), {});
        ASSERT_TRUE(kelvara.waitForStarted(10000));
        ASSERT_TRUE(krWaitUntil([&] { return windowShows("^Kelvara$"); }, 90s));
        ASSERT_TRUE(krWaitUntil([&] { return sampledSensors() > 0; }, 60s));
    }

    // Whether the process has ended (a zombie has too).
    static bool hasEnded(qint64 pid) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly)) {
            return true;
        }
        const QByteArray text = stat.readAll();
        return text.mid(text.lastIndexOf(')') + 2, 1) == "Z";
    }

    // The store's sensor rows with values of the helper's samples.
    int sampledSensors() {
        const QString store =
            KRFileManagerExtension::appGroupURL().toLocalFile() + "/Database.sqlite";
        QString count;
        run("python3",
            {"-c",
             "import sqlite3,sys\n"
             "print(sqlite3.connect(sys.argv[1]).execute("
             "'select count(*) from Sensor where recordedMaxValue>0').fetchone()[0])\n",
             store},
            &count);
        return count.toInt();
    }

    KRPrivateSessionBus bus;
    KRTestDisplay display;
    QString bundle;
    QProcessEnvironment environment;
    QProcess kelvara;
};

// The fans' hand-back at uninstall and reset, each in a process of its own (started by the test
// below): they start Kelvara twice and wipe its store, which a process of many tests keeps open.
class KRFanHandBackChild : public KRMainAppProcessTest {
protected:
    static constexpr const char* kChildVariable = "KELVARA_FAN_HAND_BACK_CHILD";

    void SetUp() override {
        if (qEnvironmentVariableIsEmpty(kChildVariable)) {
            GTEST_SKIP() << "run by KRFanHandBack";
        }
        if (geteuid() != 0) {
            GTEST_SKIP() << "installing the SMC tool with its owner and mode needs root";
        }
        KRMainAppProcessTest::SetUp();
    }
};

} // namespace

TEST_F(KRMainAppProcessTest, InstallsAndStartsItsPartsTakesLinksAutostartsAndUninstalls) {
    // Open at login is on, so the start adds the helper's launch agent.
    KRPrefData().setObject(true, KRSettingsDataStore::kOpenAtLoginKey);
    kelvara.setProcessEnvironment(environment);
    kelvara.setProcessChannelMode(QProcess::ForwardedChannels);
    kelvara.start(executable(), {});
    ASSERT_TRUE(kelvara.waitForStarted(10000));

    const QString installFolder = KRFileManagerExtension::applicationSupportPath();
    const bool withMenuApp =
        QFileInfo(bundle + "/Contents/MacOS/" + KRFileManagerExtension::menuAppName).isDir();
    ASSERT_TRUE(krWaitUntil(
        [&] {
            return KRWorkspace::isRunning(KRAppLauncher::mainAppBundleIdentifier) &&
                   KRWorkspace::isRunning(KRAppLauncher::helperAppBundleIdentifier) &&
                   (!withMenuApp || KRWorkspace::isRunning(KRAppLauncher::menuAppBundleIdentifier));
        },
        90s));
    EXPECT_TRUE(QFileInfo(installFolder + "/Kelvara Helper.app/Contents/Info.json").isFile());
    EXPECT_EQ(QFileInfo(installFolder + "/Kelvara Menu.app").isDir(), withMenuApp);
    EXPECT_TRUE(krWaitUntil([&] { return windowShows("^Kelvara$"); }, 60s));
    EXPECT_TRUE(krWaitUntil([&] { return sampledSensors() > 0; }, 60s));

    // A second start hands its link to the first and ends; the first opens the fan rules
    // editor, which Escape closes again.
    const QStringList windows = visibleWindows();
    EXPECT_EQ(run(executable(), {"caldrix://fan_rule/2"}), 0);
    EXPECT_EQ(kelvara.state(), QProcess::Running);
    QStringList editor;
    EXPECT_TRUE(krWaitUntil([&] {
        editor = visibleWindows();
        for (const QString& window : windows) {
            editor.removeAll(window);
        }
        return editor.size() == 1;
    }));
    if (editor.size() == 1) {
        EXPECT_TRUE(krWaitUntil([&] {
            run("xdotool", {"windowfocus", "--sync", editor.first(), "key", "Escape"});
            return visibleWindows() == windows;
        }));
    }

    // The desktop sends caldrix links to the entry the application installed.
    QString handler;
    EXPECT_EQ(run("xdg-mime", {"query", "default", "x-scheme-handler/caldrix"}, &handler), 0);
    EXPECT_EQ(handler, "com.quellar.caldrix.desktop");
    EXPECT_TRUE(QFileInfo(KRLaunchServices::desktopEntryPath("com.quellar.caldrix")).isFile());

    // The session's autostart starts the helper from the entry the application wrote.
    const KRLaunchAgentDomain agents;
    ASSERT_TRUE(agents.jobWithLabel("com.quellar.caldrix.helper.agent"));
    KRAppLauncher::terminateApp(KRAppLauncher::helperAppBundleIdentifier, false, nullptr);
    ASSERT_FALSE(KRWorkspace::isRunning(KRAppLauncher::helperAppBundleIdentifier));
    EXPECT_EQ(run("dex", {"--autostart", "--search-paths", agents.folder()}), 0);
    EXPECT_TRUE(krWaitUntil(
        [] { return KRWorkspace::isRunning(KRAppLauncher::helperAppBundleIdentifier); }, 60s));

    ASSERT_TRUE(uninstallFromTheMenu());
    EXPECT_EQ(kelvara.exitCode(), 0);
    EXPECT_FALSE(KRWorkspace::isRunning(KRAppLauncher::helperAppBundleIdentifier));
    EXPECT_FALSE(KRWorkspace::isRunning(KRAppLauncher::menuAppBundleIdentifier));
    EXPECT_FALSE(KRFileManager::itemExists(installFolder));
    EXPECT_FALSE(agents.jobWithLabel("com.quellar.caldrix.helper.agent"));
    EXPECT_FALSE(KRFileManager::itemExists(bundle));
    EXPECT_FALSE(
        KRFileManager::itemExists(KRLaunchServices::desktopEntryPath("com.quellar.caldrix")));
}

TEST_F(KRMainAppProcessTest, AQuitOverTheBusClosesAnOpenSheetAndEnds) {
    ASSERT_NO_FATAL_FAILURE(startKelvara());
    const QStringList windows = visibleWindows();
    EXPECT_EQ(run(executable(), {"caldrix://fan_rule/2"}), 0);
    ASSERT_TRUE(krWaitUntil([&] { return visibleWindows().size() == windows.size() + 1; }));

    // Over a connection of its own to the applications' bus, as any other process sends it.
    QDBusConnection bus = QDBusConnection::connectToBus(
        environment.value("DBUS_SESSION_BUS_ADDRESS"), "kelvara-quitting");
    const QDBusMessage reply = bus.call(QDBusMessage::createMethodCall(
        KRAppLauncher::mainAppBundleIdentifier, KRApplicationIdentity::objectPath,
        KRApplicationIdentity::interfaceName, "Quit"));
    QDBusConnection::disconnectFromBus("kelvara-quitting");
    EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage);
    ASSERT_TRUE(kelvara.waitForFinished(30000));
    EXPECT_EQ(kelvara.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(kelvara.exitCode(), 0);
}

TEST_F(KRMainAppProcessTest, EveryApplicationEndsWithItsSessionBus) {
    // A bus of Kelvara's own, which the test ends while its applications run.
    QProcess daemon;
    daemon.start("dbus-daemon", {"--session", "--nofork", "--print-address=1"});
    ASSERT_TRUE(daemon.waitForStarted() && daemon.waitForReadyRead(5000));
    const QString address = QString::fromLocal8Bit(daemon.readLine().trimmed());
    environment.insert("DBUS_SESSION_BUS_ADDRESS", address);
    ASSERT_NO_FATAL_FAILURE(startKelvara());

    const bool withMenuApp =
        QFileInfo(bundle + "/Contents/MacOS/" + KRFileManagerExtension::menuAppName).isDir();
    QList<qint64> pids;
    {
        QDBusConnection bus = QDBusConnection::connectToBus(address, "kelvara-own-bus");
        QStringList names{KRAppLauncher::helperAppBundleIdentifier};
        if (withMenuApp) {
            names << KRAppLauncher::menuAppBundleIdentifier;
        }
        ASSERT_TRUE(krWaitUntil(
            [&] {
                pids.clear();
                for (const QString& name : names) {
                    const uint pid = bus.interface()->servicePid(name).value();
                    if (pid > 0) {
                        pids << pid;
                    }
                }
                return pids.size() == names.size();
            },
            60s));
    }
    QDBusConnection::disconnectFromBus("kelvara-own-bus");

    daemon.terminate();
    ASSERT_TRUE(daemon.waitForFinished(5000));
    EXPECT_TRUE(kelvara.waitForFinished(30000));
    EXPECT_EQ(kelvara.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(kelvara.exitCode(), 0);
    for (const qint64 pid : pids) {
        EXPECT_TRUE(krWaitUntil([&] { return hasEnded(pid); }, 30s)) << pid;
        if (!hasEnded(pid)) {
            ::kill(static_cast<pid_t>(pid), SIGKILL);
        }
    }
}

TEST_F(KRFanHandBackChild, Uninstall) {
    startKelvara();
    waitForTheRunningSystem();
    driveTheFansManually();

    ASSERT_TRUE(uninstallFromTheMenu());
    EXPECT_FALSE(KRWorkspace::isRunning(KRAppLauncher::helperAppBundleIdentifier));
    expectFansWithTheSystem();

    // Installed again, Kelvara starts afresh in system mode.
    QString error;
    ASSERT_TRUE(KRFileManager::copyItem(kBuiltBundle, bundle, &error)) << error.toStdString();
    startKelvara();
    expectAFreshSystemInSystemMode();
}

TEST_F(KRFanHandBackChild, Reset) {
    startKelvara();
    waitForTheRunningSystem();
    driveTheFansManually();
    // The reset of this process's own General pane ends the running helper and menu-bar
    // application; the first Kelvara has gone, as a reset ends it.
    KRAppLauncher::terminateApp(KRAppLauncher::mainAppBundleIdentifier, false, nullptr);
    ASSERT_TRUE(kelvara.waitForFinished(30000));
    ASSERT_TRUE(componentAppsRun());

    KRGeneralSettingsView::Environment world;
    int quits = 0;
    world.quit = [&] { ++quits; };
    auto pane = KRTwoPhase::make<KRGeneralSettingsView>(world);
    pane->setAttribute(Qt::WA_DontShowOnScreen);
    pane->show();
    // Its alert, answered with Return, then Escape, then a click on OK.
    const auto answer = [&](const std::function<void(QMessageBox&)>& choose) {
        QTimer::singleShot(0, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                choose(*box);
            }
        });
        pane->resetData();
    };
    for (const int key : {int(Qt::Key_Return), int(Qt::Key_Escape)}) {
        answer([key](QMessageBox& box) {
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
            QApplication::sendEvent(&box, &press);
        });
        EXPECT_EQ(quits, 0);
        EXPECT_TRUE(componentAppsRun());
        EXPECT_EQ(krSimulatedFirstFan().minimum, kFanAt75Percent);
    }
    answer([](QMessageBox& box) {
        for (QAbstractButton* button : box.buttons()) {
            if (button->text() == "OK") {
                button->click();
            }
        }
    });
    EXPECT_EQ(quits, 1);
    EXPECT_FALSE(KRWorkspace::isRunning(KRAppLauncher::helperAppBundleIdentifier));
    EXPECT_FALSE(KRWorkspace::isRunning(KRAppLauncher::menuAppBundleIdentifier));
    expectFansWithTheSystem();

    startKelvara();
    expectAFreshSystemInSystemMode();
}

// With the fans driven manually at 75 %, uninstall and reset each hand them back to the system,
// and Kelvara started again is in system mode with the fans' real minimum.
TEST(KRFanHandBack, UninstallAndResetHandTheFansBackToTheSystem) {
    for (const char* child : {"Uninstall", "Reset"}) {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("KELVARA_FAN_HAND_BACK_CHILD", "1");
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        process.start(QCoreApplication::applicationFilePath(),
                      {QStringLiteral("--gtest_filter=KRFanHandBackChild.") + child});
        ASSERT_TRUE(process.waitForStarted(10000));
        ASSERT_TRUE(process.waitForFinished(140000)) << child;
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << child;
        EXPECT_EQ(process.exitCode(), 0) << child;
    }
}
