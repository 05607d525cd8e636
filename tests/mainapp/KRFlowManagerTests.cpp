/*
 * Exercises the start and removal of the two component apps on real files, while launches, delays
 * and quitting are only recorded. The fixture builds a main bundle holding both apps in a
 * temporary folder and gives the flow an environment of lambdas that append to one shared event
 * list. Callbacks for a finished launch and for a delay are parked in the fixture, so a test
 * decides when the flow goes on. Tests compare the order of events and look at what is left on
 * disk; two of them skip the fixture and check the static rules for installing and deleting.
 */
#include "app/main/KRFlowManager.h"
#include "core/data/KRFileManagerExtension.h"
#include "platform/foundation/KRBundle.h"
#include "platform/foundation/KRFileManager.h"
#include "platform/foundation/KRLaunchServices.h"
#include "platform/launchd/KRLaunchAgentDomain.h"
#include "platform/ui/KRModalAlert.h"
#include "tests/mainapp/KRTestBundles.h"

#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>

#include <optional>

namespace {

const QString kHelper = KRAppLauncher::helperAppBundleIdentifier;
const QString kMenu = KRAppLauncher::menuAppBundleIdentifier;
// The source bundles and the environment share this build number, so the table of installed copies
// can write older and newer ones as one less and one more.
constexpr int kMainBuild = 100;

// The flow over bundles of a temporary main bundle, installing into this test's Application
// Support folder, with the launcher, the agent and the timer recorded instead of used.
class KRFlowManagerTest : public testing::Test {
protected:
    void SetUp() override {
        // The install destinations come from current(), and the three source paths are then
        // pointed at the temporary bundle. Calling it after those assignments would overwrite
        // them.
        paths = KRFlowManager::Paths::current();
        const QString macOS = source.path() + "/Kelvara.app/Contents/MacOS";
        krMakeBundle(source.path() + "/Kelvara.app", KRAppLauncher::mainAppBundleIdentifier,
                     kMainBuild);
        paths.mainBundlePath = source.path() + "/Kelvara.app";
        paths.helperAppSrcPath = macOS + "/Kelvara Helper.app";
        paths.menuAppSrcPath = macOS + "/Kelvara Menu.app";
        // Neither call passes a content text. The tests rely on such a bundle having "source" in
        // its executable, which sets it apart from a copy planted with "installed".
        krMakeBundle(paths.helperAppSrcPath, kHelper, kMainBuild);
        krMakeBundle(paths.menuAppSrcPath, kMenu, kMainBuild);
    }

    // The paths are copied here, but the lambdas hold a pointer to the fixture and read its
    // members when they run. A flow made from this environment must therefore not outlive the
    // test.
    KRFlowManager::Environment environment() {
        KRFlowManager::Environment environment;
        environment.paths = paths;
        environment.mainBuildNumber = kMainBuild;
        environment.openApp = [this](const QString& identifier, const QString& path, bool force,
                                     KRAppLauncher::OpenCompletion completion) {
            events << QStringLiteral("open %1 force=%2").arg(identifier).arg(force);
            // An identifier other than the helper's is taken for the menu app, so a launch of some
            // third app would fail on its path.
            EXPECT_EQ(path, identifier == kHelper ? paths.helperAppPath : paths.menuAppPath);
            if (completion) {
                pendingOpen = std::move(completion);
            }
        };
        environment.terminateApp = [this](const QString& identifier, bool force) {
            events << QStringLiteral("terminate %1 force=%2").arg(identifier).arg(force);
        };
        // Parking the block makes the pause testable without waiting: the delay shows up as text,
        // and the block runs when loadComponentApps calls it. One block is held, so a second delay
        // would replace the first.
        environment.after = [this](std::chrono::milliseconds delay, std::function<void()> block) {
            events << QStringLiteral("after %1 ms").arg(delay.count());
            pendingAfter = std::move(block);
        };
        environment.configAppAgent = [this](const QString& appPath, const QString& jobName,
                                            bool openAtLogin, bool remove,
                                            const KRAppAgent::Completion& completion) {
            EXPECT_EQ(appPath, paths.helperAppPath);
            EXPECT_EQ(jobName, "com.quellar.caldrix.helper.agent");
            events << QStringLiteral("agent on=%1 remove=%2").arg(openAtLogin).arg(remove);
            // The agent refuses at once, inside the call, whatever the login setting is. The flow
            // then has to open the helper itself, which is why an open of the helper follows the
            // agent line in the expected start lists.
            completion(false, KRError::errorWithCode(100, "refused"));
        };
        environment.openAtLogin = [this] { return openAtLogin; };
        return environment;
    }

    // Runs the installation up to its end, and says what the launcher saw.
    QStringList loadComponentApps() {
        events.clear();
        // This local lives until both parked callbacks have run, so they do not reach a destroyed
        // flow.
        KRFlowManager flow(environment());
        flow.loadComponentApps();
        EXPECT_TRUE(pendingOpen);
        // The menu-bar application waits for the helper's launch to complete.
        EXPECT_FALSE(KRFileManager::itemExists(paths.menuAppPath) && menuFresh());
        // The member is emptied before the callback runs. A completion parked during the call
        // would thus survive, and the next round starts without a stale one.
        std::exchange(pendingOpen, nullptr)(true, QString());
        EXPECT_TRUE(pendingAfter);
        // Running the block stands for the pause being over; the open of the menu app is recorded
        // from here.
        std::exchange(pendingAfter, nullptr)();
        return events;
    }

    // Tells a copy of the source bundle from one planted with "installed". The check made before
    // the helper's completion needs this, since an older menu app may already be there and its
    // mere presence proves nothing.
    bool menuFresh() const { return krReadFile(menuExecutable()).contains("source"); }
    QString helperExecutable() const {
        return paths.helperAppPath + "/Contents/MacOS/Kelvara Helper";
    }
    QString menuExecutable() const { return paths.menuAppPath + "/Contents/MacOS/Kelvara Menu"; }

    // Deleted with the fixture, source bundles included. The installed copies lie outside it, so
    // they do not go with it.
    QTemporaryDir source;
    KRFlowManager::Paths paths;
    QStringList events;
    KRAppLauncher::OpenCompletion pendingOpen;
    std::function<void()> pendingAfter;
    bool openAtLogin = false;
};

} // namespace

TEST(KRFlowManager, InstallsWhenLegacyCopiesWentWhenMissingOrWhenOlder) {
    struct Case {
        bool legacyRemoved;
        bool installed;
        qint64 installedBuild;
        bool install;
    };
    // Columns are legacy removed, installed, installed build, and the expected answer for a bundle
    // of build 100. A removed legacy copy or a missing app forces an install; otherwise only a
    // lower build does. So 99 is replaced, 100 and 101 are kept, 101 after a legacy removal is
    // replaced, and a build of 0 counts as older.
    const Case cases[] = {
        {false, false, 0, true},   {false, true, 100, false}, {false, true, 99, true},
        {false, true, 101, false}, {true, true, 100, true},   {true, true, 101, true},
        {false, true, 0, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(KRFlowManager::needsInstall(c.legacyRemoved, c.installed, c.installedBuild, 100),
                  c.install)
            << c.legacyRemoved << c.installed << c.installedBuild;
    }
}

TEST_F(KRFlowManagerTest, FirstStartCopiesTheHelperThenTheMenuAppAfterTheHelperOpenedAndOpensIt) {
    const QStringList seen = loadComponentApps();
    // The agent is asked even with open at login off, and the menu app comes last, after the
    // helper's completion and the pause.
    EXPECT_EQ(seen, QStringList({"agent on=0 remove=0", "open com.quellar.caldrix.helper force=1",
                                 "after 500 ms", "open com.quellar.caldrix.menu force=1"}));
    EXPECT_TRUE(krReadFile(helperExecutable()).contains("source"));
    EXPECT_TRUE(menuFresh());
    EXPECT_EQ(paths.helperAppPath,
              QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                  "/Kelvara/Kelvara Helper.app");
}

TEST_F(KRFlowManagerTest, KeepsCopiesOfTheSameBuildAndReplacesOlderOnesOrAllAfterLegacyCopies) {
    struct Case {
        const char* name;
        int helperBuild;
        int menuBuild;
        bool legacyHelper;
        bool helperReplaced;
        bool menuReplaced;
    };
    // Each app is judged by its own build: a helper of build 99 is replaced while a menu app of
    // build 100 beside it stays. The last row shows the exception, where a legacy helper makes
    // both go although their build 101 is newer than the bundle's 100.
    const Case cases[] = {
        {"same build", kMainBuild, kMainBuild, false, false, false},
        {"older helper", kMainBuild - 1, kMainBuild, false, true, false},
        {"older menu", kMainBuild, kMainBuild - 1, false, false, true},
        {"newer copies", kMainBuild + 1, kMainBuild + 1, false, false, false},
        {"legacy helper", kMainBuild + 1, kMainBuild + 1, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        krMakeBundle(paths.helperAppPath, kHelper, c.helperBuild, "installed");
        krMakeBundle(paths.menuAppPath, kMenu, c.menuBuild, "installed");
        const QString legacy = paths.oldApplicationSupportPath + "/Caldrix Helper.app";
        if (c.legacyHelper) {
            krMakeBundle(legacy, kHelper, 1);
            krWriteFile(paths.oldApplicationSupportPath + "/Caldrix SMC", "tool");
        }
        QStringList expected;
        // Only a legacy helper bundle leads to a terminate, without force and ahead of the agent.
        if (c.legacyHelper) {
            expected << "terminate com.quellar.caldrix.helper force=0";
        }
        // The helper is opened with force in each row, replaced or not. The menu app gets force
        // only when its copy was replaced, so its number follows menuReplaced.
        expected << "agent on=0 remove=0"
                 << "open com.quellar.caldrix.helper force=1"
                 << "after 500 ms"
                 << QStringLiteral("open com.quellar.caldrix.menu force=%1").arg(c.menuReplaced);
        EXPECT_EQ(loadComponentApps(), expected);
        EXPECT_EQ(krReadFile(helperExecutable()).contains("source"), c.helperReplaced);
        EXPECT_EQ(menuFresh(), c.menuReplaced);
        EXPECT_FALSE(KRFileManager::itemExists(legacy));
        EXPECT_FALSE(KRFileManager::itemExists(paths.oldApplicationSupportPath + "/Caldrix SMC"));
        // Both copies are removed so that the next row starts from the builds it names.
        KRFileManager::removeItem(paths.helperAppPath);
        KRFileManager::removeItem(paths.menuAppPath);
    }
    // The legacy folder itself stays.
    EXPECT_TRUE(QFileInfo(paths.oldApplicationSupportPath).isDir());
}

TEST_F(KRFlowManagerTest, AddsTheAgentWhenOpenAtLoginIsOnAndStartsTheHelperWhenThatFails) {
    openAtLogin = true;
    // Only the first two events matter here. The agent is now asked with on=1, and since it still
    // refuses, the helper is opened directly.
    EXPECT_EQ(loadComponentApps().mid(0, 2),
              QStringList({"agent on=1 remove=0", "open com.quellar.caldrix.helper force=1"}));
}

TEST_F(KRFlowManagerTest, WithoutAMenuAppInTheBundleInstallsTheHelperAndOpensWhatIsInstalled) {
    KRFileManager::removeItem(paths.menuAppSrcPath);
    // The open is still requested when there is no menu app to copy, but without force because
    // nothing was replaced.
    EXPECT_EQ(loadComponentApps().last(), "open com.quellar.caldrix.menu force=0");
    EXPECT_TRUE(KRFileManager::itemExists(paths.helperAppPath));
    EXPECT_FALSE(KRFileManager::itemExists(paths.menuAppPath));
}

TEST_F(KRFlowManagerTest, UninstallStopsBothAppsRemovesAgentFolderDataAndBundleThenQuits) {
    loadComponentApps();
    krWriteFile(paths.applicationSupportPath + "/Kelvara SMC", "tool");
    krWriteFile(paths.applicationSupportPath + "/CrashReports/1.txt", "report");
    // Submitted by hand, because the fixture's agent refuses and the start above leaves no job.
    // Without it the check for a missing job at the end would prove nothing.
    KRLaunchJob job{"com.quellar.caldrix.helper.agent",
                    "Kelvara Helper",
                    helperExecutable(),
                    {helperExecutable()},
                    true,
                    false};
    ASSERT_TRUE(KRLaunchAgentDomain().submitJob(job));
    ASSERT_TRUE(KRLaunchServices::registerBundle(KRBundle(paths.mainBundlePath)));

    events.clear();
    KRFlowManager::Environment environment = this->environment();
    environment.removeHelperAgent = [this] {
        // The event is recorded and the real removal runs too, so the job submitted above can be
        // checked afterwards.
        events << "remove agent";
        KRAppAgent::removeHelperAgent();
    };
    // The fans are handed back while the folder with the SMC tool is still there.
    environment.returnFansToSystem = [this] {
        events << QStringLiteral("fans to system, folder %1")
                      .arg(KRFileManager::itemExists(paths.applicationSupportPath) ? "left"
                                                                                   : "gone");
    };
    environment.clearData = [this] {
        // Noting whether the folder exists at this moment turns the event text into proof of
        // order: the data is cleared once the folder is gone.
        events << QStringLiteral("clear data, folder %1")
                      .arg(KRFileManager::itemExists(paths.applicationSupportPath) ? "left"
                                                                                   : "gone");
        return true;
    };
    environment.terminateSelf = [this] {
        events << QStringLiteral("quit, bundle %1")
                      .arg(KRFileManager::itemExists(paths.mainBundlePath) ? "left" : "gone");
    };
    KRFlowManager(environment).uninstall();
    // Both apps are asked to stop before anything is deleted, and the quit comes last, when the
    // main bundle is already gone.
    EXPECT_EQ(events, QStringList({"terminate com.quellar.caldrix.helper force=0",
                                   "terminate com.quellar.caldrix.menu force=0",
                                   "fans to system, folder left", "remove agent",
                                   "clear data, folder gone", "quit, bundle gone"}));
    EXPECT_FALSE(KRLaunchAgentDomain().jobWithLabel("com.quellar.caldrix.helper.agent"));
    EXPECT_FALSE(QFile::exists(KRLaunchServices::desktopEntryPath("com.quellar.caldrix")));
}

TEST_F(KRFlowManagerTest, WhatUninstallLeavesIsSaidInOneAlertBeforeTheQuit) {
    loadComponentApps();
    // Someone else's file keeps the program's folder; the store's files stay too.
    krWriteFile(paths.applicationSupportPath + "/notes.txt", "mine");
    // An installed app would mark the folder as the program's own and let it go whole. With both
    // apps taken away, notes.txt is enough to keep it.
    KRFileManager::removeItem(paths.applicationSupportPath + "/" +
                              KRFileManagerExtension::helperAppName);
    KRFileManager::removeItem(paths.applicationSupportPath + "/" +
                              KRFileManagerExtension::menuAppName);
    QList<KRModalAlert::Alert> alerts;
    // The presenter refers to the local alerts list, so it has to be reset before this test
    // returns.
    KRModalAlert::setPresenter([&](QWidget*, const KRModalAlert::Alert& alert) {
        alerts << alert;
        events << QStringLiteral("alert");
    });
    KRFlowManager::Environment environment = this->environment();
    // A false result is what puts the app group folder on the list of items that stay.
    environment.clearData = [] { return false; };
    environment.terminateSelf = [this] { events << QStringLiteral("quit"); };
    events.clear();
    KRFlowManager(environment).uninstall();
    KRModalAlert::setPresenter(nullptr);

    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(alerts.first().messageText, "Kelvara was uninstalled, but these items stay:");
    // One path per line, the install folder first and the app group folder second.
    EXPECT_EQ(alerts.first().informativeText.split('\n'),
              QStringList({paths.applicationSupportPath,
                           KRFileManagerExtension::appGroupURL().toLocalFile()}));
    EXPECT_EQ(events.mid(events.size() - 2), QStringList({"alert", "quit"}));
}

TEST(KRFlowManager, RemovesOnlyBundlesAndFoldersThatAreThisProgramsOwn) {
    QTemporaryDir dir;
    const QString main = dir.path() + "/Kelvara.app";
    krMakeBundle(main, "com.quellar.caldrix", 1);
    krMakeBundle(dir.path() + "/Other.app", "com.example.other", 1);
    krWriteFile(dir.path() + "/NotABundle/Contents/Info.json",
                R"({"CFBundleIdentifier": "com.quellar.caldrix"})");
    QFile::link(main, dir.path() + "/Link.app");
    EXPECT_TRUE(KRFlowManager::isRemovableBundle(main, "com.quellar.caldrix"));
    // In turn: an empty path, a relative one, a wrong identifier, a right identifier in a folder
    // without the .app ending, a link to the accepted bundle, a path with a "." step, a missing
    // bundle and the root. The accepted bundle differs from each in being an absolute, plain path
    // to a real .app folder with the expected identifier.
    for (const QString& path :
         {QString(), QStringLiteral("Kelvara.app"), dir.path() + "/Other.app",
          dir.path() + "/NotABundle", dir.path() + "/Link.app", dir.path() + "/./Kelvara.app",
          dir.path() + "/Missing.app", QStringLiteral("/")}) {
        EXPECT_FALSE(KRFlowManager::isRemovableBundle(path, "com.quellar.caldrix"))
            << path.toStdString();
    }

    // A folder of another name, or a link named like the program's folder, stays whole.
    const QString elsewhere = dir.path() + "/Elsewhere";
    krMakeBundle(elsewhere + "/Kelvara Helper.app", "com.quellar.caldrix.helper", 1);
    EXPECT_FALSE(KRFlowManager::removeInstallFolder(elsewhere));
    // Only the parent is made, since the link itself has to take the name Kelvara.
    QDir().mkpath(dir.path() + "/a");
    QFile::link(elsewhere, dir.path() + "/a/Kelvara");
    EXPECT_FALSE(KRFlowManager::removeInstallFolder(dir.path() + "/a/Kelvara"));
    EXPECT_TRUE(KRFileManager::itemExists(elsewhere + "/Kelvara Helper.app"));

    // Without an installed bundle of ours only the tool goes; someone else's file keeps the
    // folder.
    const QString unmarked = dir.path() + "/b/Kelvara";
    krWriteFile(unmarked + "/Kelvara SMC", "tool");
    krWriteFile(unmarked + "/notes.txt", "mine");
    // The answer is false because the folder is still there, even though the tool inside it was
    // removed.
    EXPECT_FALSE(KRFlowManager::removeInstallFolder(unmarked));
    EXPECT_FALSE(KRFileManager::itemExists(unmarked + "/Kelvara SMC"));
    EXPECT_TRUE(KRFileManager::itemExists(unmarked + "/notes.txt"));

    // Marked by an installed bundle of ours, the folder goes with everything in it.
    const QString marked = dir.path() + "/c/Kelvara";
    krMakeBundle(marked + "/Kelvara Menu.app", "com.quellar.caldrix.menu", 1);
    krWriteFile(marked + "/usage-events.jsonl", "{}");
    EXPECT_TRUE(KRFlowManager::removeInstallFolder(marked));
    EXPECT_FALSE(KRFileManager::itemExists(marked));
}
