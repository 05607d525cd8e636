/*
 * Brings up the menu-bar process: app mode, theme, notifications, the two status-item controllers
 * and the data feeds behind them. Each feed is switched by its menu's enabled flag: the processor
 * feed is a monitor, the sensor feed a repeating timer that refreshes the store and then announces
 * it. Both menu data stores report flag changes here, which starts or stops the matching feed. The
 * services are fetched in setupWith(), so nothing that touches the feeds may run before it.
 */
#include "menubar/KRMenuFlowManager.h"

#include "core/data/KRColorExtension.h"
#include "core/data/KRDataManager.h"
#include "core/data/KRSensorDataStore.h"
#include "core/data/KRSettingsDataStore.h"
#include "core/data/KRThemeManager.h"
#include "core/monitoring/KRCPUMonitor.h"
#include "menubar/KRCPUMenuBarController.h"
#include "menubar/KRNotificationCenter.h"
#include "menubar/KRSensorMenuBarController.h"
#include "platform/foundation/KRMainQueue.h"
#include "platform/process/KRSharedInstance.h"
#include "platform/ui/KRLocalNotificationCenter.h"
#include "platform/ui/KRNotificationBlockObserver.h"
#include "platform/ui/KRPalette.h"

#include <QtCore/QTimer>

std::shared_ptr<KRMenuFlowManager> KRMenuFlowManager::shared() {
    // Kept until the process ends, past the application object: the status items' widgets must
    // never be destroyed after it.
    static auto* instance =
        new KRSharedInstance<KRMenuFlowManager>([] { return create(Environment()); });
    return instance->get();
}

// A shared_ptr must own the object, because setupWith() registers shared_from_this() and the timer
// uses weak_from_this().
std::shared_ptr<KRMenuFlowManager> KRMenuFlowManager::create(Environment environment) {
    return std::make_shared<KRMenuFlowManager>(Key(), std::move(environment));
}

KRMenuFlowManager::KRMenuFlowManager(Key, Environment environment)
    : environment_(std::move(environment)) {
    if (!environment_.setupAppMode) {
        environment_.setupAppMode = [] { KRDataManager::setupWithAppMode(KRAppModeMenuBar); };
    }
    if (!environment_.setupNotifications) {
        environment_.setupNotifications = [] { KRNotificationCenter::shared()->setupWith(); };
    }
    // Stored here but not run: the stores may be fetched only once setupAppMode() has given the
    // data manager its role.
    if (!environment_.services) {
        environment_.services = [] {
            KRDataManager& manager = KRDataManager::shared();
            return Services{manager.sensorMenuDataStore(),
                            manager.cpuMenuDataStore(),
                            manager.settingsDataStore(),
                            manager.sensorDataStore(),
                            KRCPUMonitor::shared(),
                            [] { return KRCPUMenuBarController::create(); },
                            [] { return KRSensorMenuBarController::create(); }};
        };
    }
}

KRMenuFlowManager::~KRMenuFlowManager() = default;

void KRMenuFlowManager::setupWith() {
    environment_.setupAppMode();
    if (environment_.setupTheme) {
        environment_.setupTheme();
    } else {
        KRThemeManager::shared().setIsMenuApp(true);
        // Applied once directly, since the observer only hears changes posted after it is
        // registered.
        KRPalette::apply(KRThemeManager::isDarkMode(), KRColorExtension::appBlueColor());
        themeObserver_ = KRNotificationBlockObserver::observe(
            QString::fromLatin1(KRThemeManager::themeDidChangeNotification),
            [](const QVariantMap&) {
                KRPalette::apply(KRThemeManager::isDarkMode(), KRColorExtension::appBlueColor());
            });
    }
    environment_.setupNotifications();
    services_ = environment_.services();
    // The processor controller joins the monitor's delegates while it is being made, so making it
    // before setupMonitor() lets it receive the first sample.
    setCpuMenuBarController(services_.makeCPUMenuBarController());
    setSensorMenuBarController(services_.makeSensorMenuBarController());
    setupMonitor();
    // Registered after setupMonitor() has acted on both flags, so these calls only have to report
    // later changes.
    services_.sensorMenuDataStore->addDelegate(shared_from_this());
    services_.cpuMenuDataStore->addDelegate(shared_from_this());
}

void KRMenuFlowManager::setupMonitor() {
    setupSensorMonitor();
    setupCPUMonitor();
}

void KRMenuFlowManager::setupCPUMonitor() {
    if (services_.cpuMenuDataStore->menuEnabled()) {
        services_.cpuMonitor->setup();
        services_.cpuMonitor->start();
    } else {
        services_.cpuMonitor->stop();
    }
}

void KRMenuFlowManager::setupSensorMonitor() {
    if (services_.sensorMenuDataStore->menuEnabled()) {
        startSensorTimer();
    } else {
        stopSensorTimer();
    }
}

// The argument is ignored and the flag read from the store again, so the store must already hold
// the new value when it calls this.
void KRMenuFlowManager::cpuMenuDataStoreMenuEnabledDidChange(bool) {
    setupCPUMonitor();
}

void KRMenuFlowManager::sensorMenuDataStoreMenuEnabledDidChange(bool) {
    setupSensorMonitor();
}

void KRMenuFlowManager::startSensorTimer() {
    // Any earlier timer goes first, so enabling twice still leaves one timer.
    stopSensorTimer();
    const qint64 seconds = services_.settingsDataStore->updateInterval();
    updateTimer_ = std::make_unique<QTimer>();
    // The setting is in seconds and QTimer counts milliseconds: 3 becomes 3000. A changed setting
    // takes effect at the next start.
    updateTimer_->setInterval(static_cast<int>(seconds * 1000));
    // Qt's timers also fire while a pop-up or a drag runs its own event loop.
    const std::weak_ptr<KRMenuFlowManager> weak = weak_from_this();
    // The timer is its own context object, so the connection ends with it; the weak pointer keeps
    // the callback from prolonging the manager's life.
    QObject::connect(updateTimer_.get(), &QTimer::timeout, updateTimer_.get(), [weak] {
        if (const auto self = weak.lock()) {
            self->onSensorTimer();
        }
    });
    updateTimer_->start();
}

void KRMenuFlowManager::stopSensorTimer() {
    // Destroying the timer stops it; with no timer this does nothing.
    updateTimer_.reset();
}

void KRMenuFlowManager::onSensorTimer() {
    // The refresh goes onto the main queue; the announcement behind it, so its observers see
    // the refreshed objects and never run inside this callback.
    services_.sensorDataStore->refreshAllObjects();
    KRMainQueue::async([] {
        KRLocalNotificationCenter::defaultCenter().postNotification(kSensorsUpdateNotification);
    });
}

void KRMenuFlowManager::setSensorMenuBarController(
    std::shared_ptr<KRSensorMenuBarController> controller) {
    sensorMenuBarController_ = std::move(controller);
}

void KRMenuFlowManager::setCpuMenuBarController(
    std::shared_ptr<KRCPUMenuBarController> controller) {
    cpuMenuBarController_ = std::move(controller);
}
