#pragma once

#include "app/main/KRAppAgent.h"
#include "core/data/KRAppLauncher.h"

#include <QtCore/QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class KRHotkeyManager;
class KRStandardUpdaterController;

// The main application's start-up and uninstall: the data, theme, hotkeys and processor monitor
// in their order, the update check, and the installation and start of the helper and the
// menu-bar application in the program's folder in Application Support. Main thread only.
class KRFlowManager {
public:
    static constexpr std::chrono::milliseconds kMenuAppLaunchDelay{500};

    // Where the component applications come from and go to.
    struct Paths {
        QString applicationSupportPath;
        QString oldApplicationSupportPath;
        QString helperAppSrcPath;
        QString helperAppPath;
        QString menuAppSrcPath;
        QString menuAppPath;
        QString mainBundlePath;

        // The running main application's.
        static Paths current();
    };

    // What the flow does to the world; each unset member does the real thing.
    struct Environment {
        std::optional<Paths> paths;
        // The running main application's build number when unset.
        std::optional<qint64> mainBuildNumber;
        std::function<void(const QString& bundleIdentifier, const QString& path, bool force,
                           KRAppLauncher::OpenCompletion completion)>
            openApp;
        // Returns once no instance runs (or the launcher gave up waiting).
        std::function<void(const QString& bundleIdentifier, bool force)> terminateApp;
        std::function<void(std::chrono::milliseconds delay, std::function<void()> block)> after;
        std::function<void(const QString& appPath, const QString& jobName, bool openAtLogin,
                           bool shouldRemoveJob, const KRAppAgent::Completion& completion)>
            configAppAgent;
        std::function<void()> removeHelperAgent;
        std::function<bool()> openAtLogin;
        // Once the helper has ended: the fans back to the system at their real minimum.
        std::function<void()> returnFansToSystem;
        // False when the store's files stay.
        std::function<bool()> clearData;
        std::function<void()> terminateSelf;
    };

    // The process's flow manager, made on the first call and never released.
    static KRFlowManager& shared();

    explicit KRFlowManager(Environment environment = {});
    ~KRFlowManager();
    KRFlowManager(const KRFlowManager&) = delete;
    KRFlowManager& operator=(const KRFlowManager&) = delete;

    // The start-up sequence; returns while the component applications are still starting.
    void setupWith();
    void setupMonitor();
    void checkForUpdate();
    void loadComponentApps();
    void uninstall();

    KRStandardUpdaterController& updaterController() { return *updaterController_; }

    // A component application is (re)installed when an older version's copies were removed,
    // when no copy is installed, or when the installed copy's build number is lower.
    static bool needsInstall(bool legacyRemoved, bool installed, qint64 installedBuild,
                             qint64 mainBuild);
    // A bundle uninstall may remove: an application bundle folder of this user (never a link,
    // never a folder directly under the root) whose information names the identifier.
    static bool isRemovableBundle(const QString& path, const QString& bundleIdentifier);
    // Removes the program's folder with everything in it when an installed bundle of ours marks
    // it as the program's; otherwise only what the installer puts there, and the folder when
    // nothing else is left. A folder of another name, of another user, or a link stays.
    static bool removeInstallFolder(const QString& folder);

private:
    const Paths& paths();
    bool removeLegacyApps();
    bool installIfNeeded(const QString& source, const QString& destination, bool legacyRemoved);

    Environment environment_;
    Paths paths_;
    bool pathsKnown_ = false;
    std::unique_ptr<KRStandardUpdaterController> updaterController_;
    std::shared_ptr<KRHotkeyManager> hotkeyManager_;
};
