#pragma once

#include "core/data/KRCPUMenuDataStore.h"
#include "core/data/KRSensorMenuDataStore.h"

#include <QtCore/QString>

#include <functional>
#include <memory>

class KRBaseMonitor;
class KRCPUMenuBarController;
class KRNotificationBlockObserver;
class KRSensorDataStore;
class KRSensorMenuBarController;
class KRSettingsDataStore;
class QTimer;

// The menu-bar application's start-up, in a fixed order, and its sensor refresh: while the
// sensor item is enabled, a timer re-reads the shared store every update interval (taken when
// the timer starts) and then announces the refresh locally; while the processor item is enabled,
// the processor monitor runs. It owns the two status-item controllers. Main thread only.
class KRMenuFlowManager : public KRSensorMenuDataStoreDelegate,
                          public KRCPUMenuDataStoreDelegate,
                          public std::enable_shared_from_this<KRMenuFlowManager> {
public:
    // Local, without userInfo, after every refresh.
    static inline const QString kSensorsUpdateNotification =
        QStringLiteral("KRMenuFlowManagerSensorsUpdateNotification");

    // What the start-up reaches, asked for once the app mode is declared.
    struct Services {
        std::shared_ptr<KRSensorMenuDataStore> sensorMenuDataStore;
        std::shared_ptr<KRCPUMenuDataStore> cpuMenuDataStore;
        std::shared_ptr<KRSettingsDataStore> settingsDataStore;
        std::shared_ptr<KRSensorDataStore> sensorDataStore;
        std::shared_ptr<KRBaseMonitor> cpuMonitor;
        std::function<std::shared_ptr<KRCPUMenuBarController>()> makeCPUMenuBarController;
        std::function<std::shared_ptr<KRSensorMenuBarController>()> makeSensorMenuBarController;
    };

    struct Environment {
        // Declares the menu-bar application's app mode to the data manager when unset.
        std::function<void()> setupAppMode;
        // Tells the theme manager it runs in the menu-bar application and lets the widgets
        // follow the appearance when unset.
        std::function<void()> setupTheme;
        // The data manager's stores, the processor monitor and controllers over them when unset.
        std::function<Services()> services;
        // The user notifications' delegate, authorisation and category when unset.
        std::function<void()> setupNotifications;
    };

    // The process's flow manager, made on the first call and kept for the life of the process.
    static std::shared_ptr<KRMenuFlowManager> shared();
    static std::shared_ptr<KRMenuFlowManager> create(Environment environment);

    ~KRMenuFlowManager() override;

    KRMenuFlowManager(const KRMenuFlowManager&) = delete;
    KRMenuFlowManager& operator=(const KRMenuFlowManager&) = delete;

    // The start-up: app mode, theme, the user notifications, the processor item, then the sensor
    // item (so it stands to the processor item's left), the refresh and the monitor, and last the
    // delegate registrations with the two menu stores.
    void setupWith();
    // The sensor refresh, then the processor monitor, each as its item's menu is enabled.
    void setupMonitor();
    void setupCPUMonitor();
    void setupSensorMonitor();

    void cpuMenuDataStoreMenuEnabledDidChange(bool enabled) override;
    void sensorMenuDataStoreMenuEnabledDidChange(bool enabled) override;

    // A new timer with the update interval in force now; at most one exists.
    void startSensorTimer();
    void stopSensorTimer();
    // One refresh: the store's objects are re-read, then the announcement follows, both queued
    // on the main queue in that order.
    void onSensorTimer();

    // Null while the sensor item is disabled.
    QTimer* updateTimer() const { return updateTimer_.get(); }
    const std::shared_ptr<KRSensorMenuBarController>& sensorMenuBarController() const {
        return sensorMenuBarController_;
    }
    void setSensorMenuBarController(std::shared_ptr<KRSensorMenuBarController> controller);
    const std::shared_ptr<KRCPUMenuBarController>& cpuMenuBarController() const {
        return cpuMenuBarController_;
    }
    void setCpuMenuBarController(std::shared_ptr<KRCPUMenuBarController> controller);

private:
    struct Key {
        explicit Key() = default;
    };

public:
    KRMenuFlowManager(Key, Environment environment);

private:
    Environment environment_;
    Services services_;
    std::unique_ptr<QTimer> updateTimer_;
    std::shared_ptr<KRSensorMenuBarController> sensorMenuBarController_;
    std::shared_ptr<KRCPUMenuBarController> cpuMenuBarController_;
    std::shared_ptr<KRNotificationBlockObserver> themeObserver_;
};
