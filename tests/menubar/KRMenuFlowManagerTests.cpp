/*
 * Checks how the menu bar application's flow manager starts its parts, switches the processor
 * monitor and the sensor refresh timer with their items, and announces new sensor values. Each
 * test builds a flow whose start steps write to a log, runs setupWith, and then changes a stored
 * setting or calls a callback. Log entries prove the order of steps, and the timer pointer proves
 * whether a refresh is running. Switches from the main application are posted on the session bus,
 * so their effects are waited for.
 */
#include "core/data/KRCPUMenuDataStore.h"
#include "core/data/KRCoreDataStack.h"
#include "core/data/KRSensorMenuDataStore.h"
#include "core/data/KRSettingsDataStore.h"
#include "core/monitoring/KRBaseMonitor.h"
#include "menubar/KRCPUMenuBarController.h"
#include "menubar/KRMenuFlowManager.h"
#include "menubar/KRSensorMenuBarController.h"
#include "platform/foundation/KRDistributedNotificationCenter.h"
#include "platform/ui/KRLocalNotificationCenter.h"
#include "platform/ui/KRNotificationBlockObserver.h"
#include "platform/ui/KRStatusBar.h"
#include "platform/ui/KRStatusBarStrip.h"
#include "tests/data/KRTestSensorRows.h"
#include "tests/data/KRTestSensorStore.h"
#include "tests/foundation/KRTestWait.h"
#include "tests/menubar/KRTestMenuServices.h"
#include "tests/monitoring/KRTestUpdateInterval.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <gtest/gtest.h>

namespace {

class KRMenuFlowManagerTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(services.process.bus.isValid()); }

    // The callbacks keep a reference to the log, so it must outlive the flow; the tests declare it
    // first for that reason. The services step passes the log on, which is how the controller and
    // monitor entries get into it.
    std::shared_ptr<KRMenuFlowManager> makeFlow(QStringList& log) {
        return KRMenuFlowManager::create({[&log] { log.append(QStringLiteral("app mode")); },
                                          [&log] { log.append(QStringLiteral("theme")); },
                                          [this, &log] {
                                              log.append(QStringLiteral("services"));
                                              return services.flowServices(log);
                                          },
                                          [&log] { log.append(QStringLiteral("notifications")); }});
    }

    // The enabled flag as the main application changes it: stored there, announced here.
    void switchSensorMenuFromMainApp(bool enabled) {
        // The flag is stored before it is announced, so a receiver that looks in the store on
        // hearing the announcement finds the new value.
        services.sensorMenu->setMenuEnabled(enabled);
        KRDistributedNotificationCenter::defaultCenter().postNotification(
            KRSensorMenuDataStore::kMenuEnabledDidChangeNotification,
            {{QStringLiteral("appMode"), 3}, {KRSensorMenuDataStore::kMenuEnabledKey, enabled}});
    }

    KRTestMenuServices services;
};

TEST_F(KRMenuFlowManagerTest, StartsInOrderWithTheSensorItemLeftOfTheProcessorItem) {
    QStringList log;
    const auto flow = makeFlow(log);
    // This hook runs in the middle of setupWith, the only moment at which the absence of the timer
    // and of a started monitor can be seen.
    services.onSensorControllerMade = [&] {
        // The refresh and the monitor come after both items.
        EXPECT_EQ(flow->updateTimer(), nullptr);
        EXPECT_FALSE(log.contains(QStringLiteral("monitor start")));
    };
    flow->setupWith();
    // Notifications are the last callback handed over in makeFlow but must run before the services
    // are made.
    EXPECT_EQ(log, QStringList({"app mode", "theme", "notifications", "services", "cpu controller",
                                "sensor controller", "monitor setup", "monitor start"}));
    ASSERT_NE(flow->updateTimer(), nullptr);
    ASSERT_NE(flow->cpuMenuBarController(), nullptr);
    ASSERT_NE(flow->sensorMenuBarController(), nullptr);
    // The front of the list is the left end. The sensor item is made second and still has to come
    // first.
    ASSERT_EQ(services.bar.items().size(), 2u);
    EXPECT_EQ(services.bar.items().front(), flow->sensorMenuBarController()->statusItem());
    EXPECT_EQ(services.bar.items().back(), flow->cpuMenuBarController()->statusItem());
    // The lambda is generic because the two stores have different types. The list is copied into a
    // local so that begin and end belong to the same container.
    const auto registered = [&flow](const auto& store) {
        const auto delegates = store->delegates();
        return std::any_of(delegates.begin(), delegates.end(), [&flow](const auto& delegate) {
            return dynamic_cast<KRMenuFlowManager*>(delegate.get()) == flow.get();
        });
    };
    EXPECT_TRUE(registered(services.sensorMenu));
    EXPECT_TRUE(registered(services.cpuMenu));
}

TEST_F(KRMenuFlowManagerTest, TheProcessorMonitorRunsOnlyWhileItsItemIsEnabled) {
    // Switched off before the flow exists, so the flag is found at start and not through a change.
    services.cpuMenu->setMenuEnabled(false);
    QStringList log;
    const auto flow = makeFlow(log);
    flow->setupWith();
    EXPECT_EQ(log.last(), QStringLiteral("monitor stop"));
    services.cpuMenu->setMenuEnabled(true);
    // The delegate method is called directly, without the bus. Only the last two entries are
    // compared, and they show that the monitor is set up anew before it is started again.
    flow->cpuMenuDataStoreMenuEnabledDidChange(true);
    EXPECT_EQ(log.mid(log.size() - 2), QStringList({"monitor setup", "monitor start"}));
}

TEST_F(KRMenuFlowManagerTest, TheRefreshTimerFollowsTheSensorItem) {
    switchSensorMenuFromMainApp(false);
    // An interval of 5 is in place at launch and replaced by 2 before the item is enabled. The
    // 2000 ms expected later prove that the value is read when the timer is made, since an early
    // read would give 5000.
    krWriteUpdateInterval(*services.process.prefs, 5);
    QStringList log;
    const auto flow = makeFlow(log);
    int updates = 0;
    const auto token = KRLocalNotificationCenter::defaultCenter().addObserver(
        KRMenuFlowManager::kSensorsUpdateNotification,
        [&updates](const QString&, const QVariantMap&) { ++updates; });
    flow->setupWith();
    EXPECT_EQ(flow->updateTimer(), nullptr) << "disabled at launch";

    // Enabled by the main application: a timer with the interval in force at that moment.
    krWriteUpdateInterval(*services.process.prefs, 2);
    switchSensorMenuFromMainApp(true);
    ASSERT_TRUE(krWaitUntil([&] { return flow->updateTimer() != nullptr; }));
    EXPECT_EQ(flow->updateTimer()->interval(), 2000);
    EXPECT_TRUE(flow->updateTimer()->isActive());
    EXPECT_EQ(updates, 0) << "no tick at the start";

    // Enabled again: the old timer is gone, one new one runs.
    QPointer<QTimer> first = flow->updateTimer();
    switchSensorMenuFromMainApp(true);
    ASSERT_TRUE(krWaitUntil([&] { return first.isNull(); }));
    ASSERT_NE(flow->updateTimer(), nullptr);
    EXPECT_TRUE(flow->updateTimer()->isActive());

    switchSensorMenuFromMainApp(false);
    ASSERT_TRUE(krWaitUntil([&] { return flow->updateTimer() == nullptr; }));
}

TEST_F(KRMenuFlowManagerTest, ANewUpdateFrequencyWaitsForTheItemToBeSwitchedOffAndOn) {
    krWriteUpdateInterval(*services.process.prefs, 2);
    QStringList log;
    const auto flow = makeFlow(log);
    flow->setupWith();
    ASSERT_NE(flow->updateTimer(), nullptr);
    QPointer<QTimer> timer = flow->updateTimer();

    bool announced = false;
    // Without this watcher an unchanged timer could just mean that the announcement had not
    // arrived yet.
    const auto watcher = KRNotificationBlockObserver::observe(
        KRSettingsDataStore::kUpdateFrequencyDidChangeNotification,
        [&announced](const QVariantMap&) { announced = true; });
    // The argument is a choice, not a number of seconds: 2 leads to the 10000 ms expected at the
    // end, while the 2 written directly above gave 2000.
    services.settings->setUpdateFrequency(2);
    ASSERT_TRUE(krWaitUntil([&] { return announced; }));
    EXPECT_EQ(flow->updateTimer(), timer.data());
    EXPECT_EQ(flow->updateTimer()->interval(), 2000);

    switchSensorMenuFromMainApp(false);
    // The old timer must be seen to go first, or the next wait would be met by it at once.
    ASSERT_TRUE(krWaitUntil([&] { return flow->updateTimer() == nullptr; }));
    switchSensorMenuFromMainApp(true);
    ASSERT_TRUE(krWaitUntil([&] { return flow->updateTimer() != nullptr; }));
    EXPECT_EQ(flow->updateTimer()->interval(), 10000);
}

TEST_F(KRMenuFlowManagerTest, ATickAnnouncesAfterTheStoreWasReadAgain) {
    KRTestSensorStore& process = services.process;
    const auto sensor = krAddSensorRow(*process.store, 0, QStringLiteral("TC0P"), 40);
    process.store->save();
    QStringList log;
    const auto flow = makeFlow(log);
    flow->setupWith();

    // The helper writes a new sample through a store connection of its own.
    KRCoreDataStack helper(QStringLiteral(":/Database.momd"), KRTestMenuServices::storePath(),
                           true);
    // The row is found in the file through the second connection, so the save of the first one has
    // already reached it.
    const auto rows = helper.objectsOf(QStringLiteral("Sensor"));
    ASSERT_EQ(rows.size(), 1u);
    rows.front()->setValue(QStringLiteral("value"), 77.0);
    helper.saveViewContext();

    QList<double> seen;
    // The observer records the value at the moment of the announcement. Announcing before the
    // store is read again would record 40 instead of 77.
    const auto token = KRLocalNotificationCenter::defaultCenter().addObserver(
        KRMenuFlowManager::kSensorsUpdateNotification,
        [&](const QString&, const QVariantMap&) { seen.append(sensor->value()); });
    // The callback is called directly, so the test does not have to wait for an interval to pass.
    flow->onSensorTimer();
    EXPECT_TRUE(seen.isEmpty()) << "never inside the timer callback";
    EXPECT_DOUBLE_EQ(sensor->value(), 40);
    // The deferred work runs here: the store is read again, then the announcement goes out. One
    // entry in the list also means that one tick announces once.
    KRMainQueue::drain();
    EXPECT_EQ(seen, QList<double>({77.0}));
}

} // namespace
