/*
 * Starts the helper's monitoring services, runs fan control again after a wake, and marks the
 * session's start and end in the settings store. The constructor fills each unset hook with its
 * real service, so the later methods call the hooks without checking them. The wake and quit paths
 * use the same data manager as setupWith(), which has to run first because it sets that manager's
 * role.
 */
#include "helper/KRHelperFlowManager.h"

#include "app/shell/KRHotkeyManager.h"
#include "core/data/KRAppLauncher.h"
#include "core/data/KRDataManager.h"
#include "core/data/KRFileManagerExtension.h"
#include "core/data/KRSensorDataStore.h"
#include "core/data/KRSettingsDataStore.h"
#include "core/monitoring/KRFanController.h"
#include "core/monitoring/KRSensorMonitor.h"
#include "helper/KRFileLoggingManager.h"
#include "helper/KRNotificationsManager.h"
#include "platform/power/KRLogindWakeSource.h"
#include "platform/process/KRSharedInstance.h"

KRHelperFlowManager& KRHelperFlowManager::shared() {
    static KRSharedInstance<KRHelperFlowManager> instance(
        [] { return std::make_shared<KRHelperFlowManager>(); });
    return *instance.get();
}

// Only hooks left empty are replaced, so a caller can supply its own clock and still get the real
// wake source.
KRHelperFlowManager::KRHelperFlowManager(Environment environment)
    : environment_(std::move(environment)) {
    if (!environment_.wakeSource) {
        environment_.wakeSource = std::make_shared<KRLogindWakeSource>();
    }
    if (!environment_.openApp) {
        environment_.openApp = [](const QString& identifier, const QString& path) {
            KRAppLauncher::openApp(identifier, path, false, nullptr);
        };
    }
    if (!environment_.reapplyFans) {
        environment_.reapplyFans = [] { KRFanController::shared()->start(); };
    }
    if (!environment_.clock) {
        environment_.clock = [] { return QDateTime::currentDateTime(); };
    }
    // The lambda holds a bare this and the connection has no receiver object, so Qt will not end
    // it when the manager dies; the destructor has to.
    QObject::connect(environment_.wakeSource.get(), &KRWakeSource::didWake,
                     [this] { workspaceDidWakeupNotification(); });
}

KRHelperFlowManager::~KRHelperFlowManager() {
    // With three nulls this drops every connection made from the wake source, whoever made it.
    QObject::disconnect(environment_.wakeSource.get(), nullptr, nullptr, nullptr);
}

void KRHelperFlowManager::setupWith() {
    // The role comes first: the data manager's first use builds the helper's write-only store.
    KRDataManager::setupWithAppMode(KRAppModeHelper);
    KRDataManager& manager = KRDataManager::shared();
    // Stored as whole seconds since the epoch until cleanup() overwrites it.
    manager.settingsDataStore()->setSyncStartTime(environment_.clock().toSecsSinceEpoch());

    // The monitor's delegates, in this order: fan controller, CSV log, alert rules.
    const auto monitor = KRSensorMonitor::shared();
    monitor->setup();
    monitor->start();
    const auto fans = KRFanController::shared();
    fans->setup();
    fans->start();
    fileLoggingManager_ = KRFileLoggingManager::create(
        {manager.settingsDataStore(), manager.sensorDataStore(), monitor, nullptr});
    fileLoggingManager_->start();
    // The two nulls leave the clock and the poster unset, so the defaults apply.
    notificationsManager_ = KRNotificationsManager::create(
        {manager.notificationDataStore(), manager.sensorDataStore(), monitor, nullptr, nullptr});

    hotkeyManager_ =
        KRHotkeyManager::create({manager.sensorDataStore(), manager.settingsDataStore(),
                                 manager.prefData(), nullptr, nullptr, nullptr});
    hotkeyManager_->setupReceiver();
    launchMenuAppAtLogin();
}

void KRHelperFlowManager::cleanup() {
    KRDataManager::shared().settingsDataStore()->setSyncStartTime(0);
}

void KRHelperFlowManager::workspaceDidWakeupNotification() {
    // In system mode the wake is ignored; any other mode runs the hook, by default the same fan
    // controller start as in setupWith().
    if (KRDataManager::shared().sensorDataStore()->fanControlMode() !=
        KRSensorDataStore::FanControlSystem) {
        environment_.reapplyFans();
    }
}

void KRHelperFlowManager::launchMenuAppAtLogin() {
    if (KRDataManager::shared().settingsDataStore()->openAtLogin()) {
        environment_.openApp(KRAppLauncher::menuAppBundleIdentifier,
                             KRFileManagerExtension::menuAppPath());
    }
}
