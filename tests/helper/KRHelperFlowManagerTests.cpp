/*
 * Exercises the helper's start-up, login and wake handling inside the test process. The fixture
 * hands the flow a wake source it can fire, recorders in place of the application opener and the
 * fan re-application, and a fixed clock. A test builds the flow from that environment, calls it or
 * fires the wake source, then reads the recorders and the shared stores. The environment has to be
 * filled before the flow is constructed from it.
 */
#include "core/data/KRAppLauncher.h"
#include "core/data/KRDataManager.h"
#include "core/data/KRFileManagerExtension.h"
#include "core/data/KRSensorDataStore.h"
#include "core/data/KRSettingsDataStore.h"
#include "core/monitoring/KRFanController.h"
#include "core/monitoring/KRSensorMonitor.h"
#include "helper/KRFileLoggingManager.h"
#include "helper/KRHelperFlowManager.h"
#include "helper/KRNotificationsManager.h"
#include "platform/power/KRWakeSource.h"
#include "tests/data/KRPrivateSessionBus.h"

#include <gtest/gtest.h>

namespace {

// Each test runs in a process of its own, so the data manager and the monitors it starts are
// this test's alone.
class KRHelperFlowManagerTest : public testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here keeps the test body from running, so no test goes on without its
        // private bus.
        ASSERT_TRUE(bus.isValid());
        environment.wakeSource = wake;
        environment.openApp = [this](const QString& identifier, const QString& path) {
            opened.append(identifier + QLatin1Char(' ') + path);
        };
        environment.reapplyFans = [this] { ++reapplied; };
        // A fixed time lets the stored start time be compared exactly.
        environment.clock = [] { return QDateTime::fromSecsSinceEpoch(1797584700); };
    }

    // Declared first, so it is up before the other members are built and is destroyed after them.
    KRPrivateSessionBus bus;
    std::shared_ptr<KRWakeSource> wake = std::make_shared<KRWakeSource>();
    KRHelperFlowManager::Environment environment;
    QStringList opened;
    int reapplied = 0;
};

TEST_F(KRHelperFlowManagerTest, StartUpDeclaresTheHelperAndChainsTheMonitorsDelegates) {
    KRHelperFlowManager flow(environment);
    flow.setupWith();
    EXPECT_EQ(KRDataManager::appMode(), KRAppModeHelper);
    const auto settings = KRDataManager::shared().settingsDataStore();
    EXPECT_EQ(settings->syncStartTime(), 1797584700);

    const auto delegates = KRSensorMonitor::shared()->delegates();
    // Asserted rather than expected, because the lines below index the list; they also fix the
    // order of the delegates.
    ASSERT_EQ(delegates.size(), 3u);
    EXPECT_EQ(std::dynamic_pointer_cast<KRFanController>(delegates[0]), KRFanController::shared());
    EXPECT_EQ(std::dynamic_pointer_cast<KRFileLoggingManager>(delegates[1]),
              flow.fileLoggingManager());
    EXPECT_EQ(std::dynamic_pointer_cast<KRNotificationsManager>(delegates[2]),
              flow.notificationsManager());
    // Open-at-login is off by default: the menu-bar application is left alone.
    EXPECT_TRUE(opened.isEmpty());

    flow.cleanup();
    EXPECT_EQ(settings->syncStartTime(), 0);
}

TEST_F(KRHelperFlowManagerTest, OpenAtLoginOpensTheMenuBarApplication) {
    // Nothing here calls setupWith, so the mode is set by hand before the shared stores are used.
    KRDataManager::setupWithAppMode(KRAppModeHelper);
    KRDataManager::shared().settingsDataStore()->setOpenAtLogin(true);
    KRHelperFlowManager flow(environment);
    flow.launchMenuAppAtLogin();
    EXPECT_EQ(opened, QStringList{KRAppLauncher::menuAppBundleIdentifier + QLatin1Char(' ') +
                                  KRFileManagerExtension::menuAppPath()});
}

TEST_F(KRHelperFlowManagerTest, WakeReappliesTheFansOutsideSystemMode) {
    KRDataManager::setupWithAppMode(KRAppModeHelper);
    KRHelperFlowManager flow(environment);
    const auto store = KRDataManager::shared().sensorDataStore();
    // Pairs of mode and expected calls: a wake in mode 0 leaves the counter at 0, modes 1 and 2
    // raise it to 1. Only the flow's constructor has run, so the wake subscription has to come
    // from there.
    for (const auto& [mode, expected] : {std::pair{0u, 0}, {1u, 1}, {2u, 1}}) {
        store->setFanControlMode(mode);
        reapplied = 0;
        wake->notifyWake();
        EXPECT_EQ(reapplied, expected) << "mode " << mode;
    }
}

} // namespace
