#pragma once

#include <QtCore/QDateTime>
#include <QtCore/QString>

#include <functional>
#include <memory>

class KRFileLoggingManager;
class KRHotkeyManager;
class KRNotificationsManager;
class KRWakeSource;

// The helper's shell: starts the core's services in their fixed order, re-applies the fans
// after a system wake, clears the sync start time at quit and opens the menu-bar application
// when open-at-login is on. Main thread only.
class KRHelperFlowManager {
public:
    struct Environment {
        // The login manager's wake announcements when null.
        std::shared_ptr<KRWakeSource> wakeSource;
        // Opens an application by bundle identifier and path; the launcher when unset.
        std::function<void(const QString& bundleIdentifier, const QString& path)> openApp;
        // Applies the fan control mode again; the fan controller's start when unset.
        std::function<void()> reapplyFans;
        // The start time; the system clock when unset.
        std::function<QDateTime()> clock;
    };

    // The process's flow manager, made on the first call.
    static KRHelperFlowManager& shared();

    explicit KRHelperFlowManager(Environment environment = {});
    ~KRHelperFlowManager();

    KRHelperFlowManager(const KRHelperFlowManager&) = delete;
    KRHelperFlowManager& operator=(const KRHelperFlowManager&) = delete;

    // The start-up sequence.
    void setupWith();
    // At quit: the sync start time goes back to 0; fans, timers and data stay as they are.
    void cleanup();
    void workspaceDidWakeupNotification();
    void launchMenuAppAtLogin();

    const std::shared_ptr<KRFileLoggingManager>& fileLoggingManager() const {
        return fileLoggingManager_;
    }
    const std::shared_ptr<KRNotificationsManager>& notificationsManager() const {
        return notificationsManager_;
    }

private:
    Environment environment_;
    std::shared_ptr<KRFileLoggingManager> fileLoggingManager_;
    std::shared_ptr<KRNotificationsManager> notificationsManager_;
    std::shared_ptr<KRHotkeyManager> hotkeyManager_;
};
