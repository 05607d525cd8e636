/*
 * Builds the stores, monitor and status bar that menu-bar tests run on, and makes controllers over
 * them. The stores share the preferences and sensor store of one process object, so a change made
 * through one can be seen by the others. flowServices bundles them with factories that log the
 * order in which controllers are made. Controllers and factories point back into the struct, so it
 * must stay in place and outlive them.
 */
#pragma once

#include "app/screens/KRSensorViewModel.h"
#include "app/shell/KRCPUMenuViewModel.h"
#include "app/shell/KRSensorMenuViewModel.h"
#include "core/data/KRCPUMenuDataStore.h"
#include "core/data/KRSensorMenuDataStore.h"
#include "core/data/KRSettingsDataStore.h"
#include "core/monitoring/KRBaseMonitor.h"
#include "menubar/KRCPUMenuBarController.h"
#include "menubar/KRMenuFlowManager.h"
#include "menubar/KRSensorMenuBarController.h"
#include "platform/ui/KRStatusBar.h"
#include "platform/ui/KRStatusBarStrip.h"
#include "tests/data/KRTestSensorStore.h"

#include <QtCore/QStringList>

#include <functional>
#include <memory>

// A processor monitor that only notes what it is told.
class KRTestMonitor : public KRBaseMonitor {
public:
    explicit KRTestMonitor(QStringList* log) : log_(log) {}
    void setup() override { note(QStringLiteral("monitor setup")); }
    void start() override { note(QStringLiteral("monitor start")); }
    void stop() override { note(QStringLiteral("monitor stop")); }

    // Borrowed, and may be null, in which case notes are dropped.
    QStringList* log_;

private:
    void note(const QString& text) {
        if (log_) {
            log_->append(text);
        }
    }
};

// What the menu-bar application runs on, for one test: its stores over the test's own suite,
// store file and bus, a processor monitor that only takes notes, and a status strip of its own.
struct KRTestMenuServices {
    // Reads the variable at each call; if it is unset the path starts at the root, so the test
    // environment has to set it first.
    static QString storePath() {
        return qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/store/Database.sqlite");
    }

    std::shared_ptr<KRSensorMenuBarController> makeSensorController() {
        return KRSensorMenuBarController::create(
            {KRSensorMenuViewModel::create(sensorMenu),
             KRSensorViewModel::create({process.store, nullptr}), &bar});
    }

    std::shared_ptr<KRCPUMenuBarController> makeCPUController() {
        // The lambda reads uptime when asked, so a test can change the text after the controller
        // is made.
        return KRCPUMenuBarController::create(
            {KRCPUMenuViewModel::create(cpuMenu), monitor, [this] { return uptime; }, &bar});
    }

    // The flow manager's services, noting when each controller is made.
    KRMenuFlowManager::Services flowServices(QStringList& log) {
        // The monitor and both factories keep referring to log, so the caller's list has to
        // outlive their use. A later call moves the monitor's notes to its own list.
        monitor->log_ = &log;
        return {sensorMenu,
                cpuMenu,
                settings,
                process.store,
                monitor,
                [this, &log] {
                    log.append(QStringLiteral("cpu controller"));
                    return makeCPUController();
                },
                [this, &log] {
                    log.append(QStringLiteral("sensor controller"));
                    // Runs after the log entry and before the controller exists, so a test can
                    // step in at that point. It is looked up at call time and may be set after
                    // flowServices returns.
                    if (onSensorControllerMade) {
                        onSensorControllerMade();
                    }
                    return makeSensorController();
                }};
    }

    // Has to be declared before the stores below, whose initialisers read its prefs and store.
    KRTestSensorStore process{KRAppModeMenuBar};
    std::shared_ptr<KRSensorMenuDataStore> sensorMenu =
        std::make_shared<KRSensorMenuDataStore>(process.prefs, process.store);
    std::shared_ptr<KRCPUMenuDataStore> cpuMenu =
        std::make_shared<KRCPUMenuDataStore>(process.prefs, [] { return false; });
    std::shared_ptr<KRSettingsDataStore> settings =
        std::make_shared<KRSettingsDataStore>(process.prefs, process.store);
    // Starts without a log, so the monitor stays silent until flowServices gives it one.
    std::shared_ptr<KRTestMonitor> monitor = std::make_shared<KRTestMonitor>(nullptr);
    QString uptime = QStringLiteral("2 hours, 5 minutes");
    std::function<void()> onSensorControllerMade;
    KRStatusBar bar{std::make_unique<KRStatusBarStrip>()};
};
