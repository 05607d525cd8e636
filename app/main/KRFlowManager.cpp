#include "app/main/KRFlowManager.h"

#include "app/shell/KRHotkeyManager.h"
#include "core/data/KRDataManager.h"
#include "core/data/KRFileManagerExtension.h"
#include "core/data/KRLocalized.h"
#include "core/data/KRSettingsDataStore.h"
#include "core/data/KRThemeManager.h"
#include "core/data/KRUtils.h"
#include "core/monitoring/KRCPUMonitor.h"
#include "core/monitoring/KRFanController.h"
#include "platform/foundation/KRBundle.h"
#include "platform/foundation/KRFileManager.h"
#include "platform/foundation/KRLaunchServices.h"
#include "platform/foundation/KRMainQueue.h"
#include "platform/process/KRSharedInstance.h"
#include "platform/ui/KRModalAlert.h"
#include "platform/update/KRStandardUpdaterController.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>

#include <cstdio>
#include <unistd.h>

namespace {

const QString kLegacyHelperAppName = QStringLiteral("Caldrix Helper.app");
const QString kLegacyMenuAppName = QStringLiteral("Caldrix Menu.app");
const QString kLegacySMCExeName = QStringLiteral("Caldrix SMC");

// The message is an argument of a fixed format, so a percent sign in a path is printed as it is.
void report(const QString& message) {
    std::fprintf(stderr, "Kelvara: %s\n", qPrintable(message));
}

// An item of this user that is what it says: a real folder or file, not a link to one.
bool isOwnItem(const QFileInfo& info) {
    // QFileInfo::exists() follows links, so a dangling link fails the first test and a working one
    // the second. The owner is compared with the effective user.
    return info.exists() && !info.isSymLink() && info.ownerId() == geteuid();
}

} // namespace

// The values fill the struct by position and all are strings, so a swapped pair would still
// compile. Keep this order equal to that of the fields.
KRFlowManager::Paths KRFlowManager::Paths::current() {
    return {KRFileManagerExtension::applicationSupportPath(),
            KRFileManagerExtension::oldApplicationSupportPath(),
            KRFileManagerExtension::helperAppSrcPath(),
            KRFileManagerExtension::helperAppPath(),
            KRFileManagerExtension::menuAppSrcPath(),
            KRFileManagerExtension::menuAppPath(),
            KRBundle::mainBundle().bundlePath()};
}

KRFlowManager& KRFlowManager::shared() {
    static KRSharedInstance<KRFlowManager> manager(
        [] { return std::make_shared<KRFlowManager>(); });
    return *manager.get();
}

KRFlowManager::KRFlowManager(Environment environment)
    : environment_(std::move(environment)),
      updaterController_(std::make_unique<KRStandardUpdaterController>(true)) {
    if (!environment_.openApp) {
        environment_.openApp = [](const QString& identifier, const QString& path, bool force,
                                  KRAppLauncher::OpenCompletion completion) {
            KRAppLauncher::openApp(identifier, path, force, std::move(completion));
        };
    }
    if (!environment_.terminateApp) {
        environment_.terminateApp = [](const QString& identifier, bool force) {
            KRAppLauncher::terminateApp(identifier, force, nullptr);
        };
    }
    if (!environment_.after) {
        environment_.after = [](std::chrono::milliseconds delay, std::function<void()> block) {
            KRMainQueue::asyncAfter(delay, std::move(block));
        };
    }
    if (!environment_.configAppAgent) {
        environment_.configAppAgent = [](const QString& appPath, const QString& jobName,
                                         bool openAtLogin, bool shouldRemoveJob,
                                         const KRAppAgent::Completion& completion) {
            KRAppAgent::configAppAgent(appPath, jobName, openAtLogin, shouldRemoveJob, completion);
        };
    }
    if (!environment_.removeHelperAgent) {
        environment_.removeHelperAgent = [] { KRAppAgent::removeHelperAgent(); };
    }
    if (!environment_.openAtLogin) {
        environment_.openAtLogin = [] {
            return KRDataManager::shared().settingsDataStore()->openAtLogin();
        };
    }
    if (!environment_.returnFansToSystem) {
        environment_.returnFansToSystem = [] { KRFanController::returnDataManagerFansToSystem(); };
    }
    if (!environment_.clearData) {
        environment_.clearData = [] { return KRDataManager::shared().clearData(); };
    }
    if (!environment_.terminateSelf) {
        environment_.terminateSelf = [] {
            KRAppLauncher::terminateApp(KRAppLauncher::mainAppBundleIdentifier, false, nullptr);
        };
    }
}

KRFlowManager::~KRFlowManager() = default;

// Resolved on the first call and kept, so install and uninstall work on the same locations
// throughout. The cached value is not assigned again, which keeps the returned reference valid as
// long as the manager lives.
const KRFlowManager::Paths& KRFlowManager::paths() {
    if (!pathsKnown_) {
        paths_ = environment_.paths ? *environment_.paths : Paths::current();
        pathsKnown_ = true;
    }
    return paths_;
}

// The application mode is set before the shared data manager is first used here, and the database
// is built before its stores are handed to the hotkey manager. Loading the component applications
// comes last and finishes asynchronously.
void KRFlowManager::setupWith() {
    KRDataManager::setupWithAppMode(KRAppModeMain);
    KRDataManager& manager = KRDataManager::shared();
    manager.buildDatabase();
    KRThemeManager::shared();
    hotkeyManager_ =
        KRHotkeyManager::create({manager.sensorDataStore(), manager.settingsDataStore(),
                                 manager.prefData(), nullptr, nullptr, nullptr});
    hotkeyManager_->setupSender();
    setupMonitor();
    checkForUpdate();
    loadComponentApps();
}

void KRFlowManager::setupMonitor() {
    const auto monitor = KRCPUMonitor::shared();
    monitor->setup();
    monitor->start();
}

void KRFlowManager::checkForUpdate() {
    KRUpdater& updater = updaterController_->updater();
    updater.setAutomaticallyChecksForUpdates(true);
    updater.checkInBackground();
}

// With main build 120, an installed build of 119 is replaced while 120 or 121 stays. After a
// legacy removal even build 121 is replaced.
bool KRFlowManager::needsInstall(bool legacyRemoved, bool installed, qint64 installedBuild,
                                 qint64 mainBuild) {
    return legacyRemoved || !installed || installedBuild < mainBuild;
}

// True when a legacy helper or menu application was found, which makes loadComponentApps reinstall
// both components. A legacy tool on its own is deleted but does not count.
bool KRFlowManager::removeLegacyApps() {
    const QString legacy = paths().oldApplicationSupportPath;
    if (legacy.isEmpty()) {
        return false;
    }
    bool removed = false;
    const std::pair<QString, QString> apps[] = {
        {kLegacyHelperAppName, KRAppLauncher::helperAppBundleIdentifier},
        {kLegacyMenuAppName, KRAppLauncher::menuAppBundleIdentifier}};
    for (const auto& [name, identifier] : apps) {
        const QString path = legacy + QLatin1Char('/') + name;
        if (KRFileManager::itemExists(path)) {
            // Stopped before its bundle is deleted, so the old copy does not run on without its
            // files.
            environment_.terminateApp(identifier, false);
            KRFileManager::removeItem(path);
            removed = true;
        }
    }
    const QString tool = legacy + QLatin1Char('/') + kLegacySMCExeName;
    if (KRFileManager::itemExists(tool)) {
        KRFileManager::removeItem(tool);
    }
    return removed;
}

// True only when the destination was really replaced. A current copy, an empty destination, a
// missing source and a failed copy all give false, and the last two are reported.
bool KRFlowManager::installIfNeeded(const QString& source, const QString& destination,
                                    bool legacyRemoved) {
    const qint64 mainBuild =
        environment_.mainBuildNumber ? *environment_.mainBuildNumber : KRUtils::appBuildNumber();
    if (destination.isEmpty() ||
        !needsInstall(legacyRemoved, KRFileManager::itemExists(destination),
                      KRUtils::appBuildNumberAtPath(destination), mainBuild)) {
        return false;
    }
    // Checked before the replacement, so a bundle without the component leaves the installed copy
    // untouched.
    if (!QFileInfo(source).isDir()) {
        report(QStringLiteral("%1 is not in this bundle, so it is not installed")
                   .arg(QFileInfo(source).fileName()));
        return false;
    }
    QString error;
    if (!KRFileManager::replaceItem(source, destination, &error)) {
        report(QStringLiteral("%1 is not installed: %2").arg(QFileInfo(source).fileName(), error));
        return false;
    }
    return true;
}

// The helper's files are put in place before the launch agent is configured with their path and
// before the helper is opened.
void KRFlowManager::loadComponentApps() {
    const bool legacyRemoved = removeLegacyApps();
    const Paths& where = paths();
    installIfNeeded(where.helperAppSrcPath, where.helperAppPath, legacyRemoved);
    const bool openAtLogin = environment_.openAtLogin();
    // The helper starts whether or not its launch agent could be added.
    environment_.configAppAgent(where.helperAppPath, KRAppAgent::kHelperAgentLabel, openAtLogin,
                                false, [](bool, const std::optional<KRError>&) {});
    // The completion ignores the helper's result, so the menu-bar application is installed and
    // opened even when the helper did not start. It captures this, so the manager must outlive the
    // launch and the delay after it.
    environment_.openApp(KRAppLauncher::helperAppBundleIdentifier, where.helperAppPath, true,
                         [this, legacyRemoved](bool, const QString&) {
                             const Paths& paths = this->paths();
                             const bool replaced = installIfNeeded(
                                 paths.menuAppSrcPath, paths.menuAppPath, legacyRemoved);
                             // The replaced flag becomes the force argument: the menu-bar
                             // application is opened with force only after a new copy was
                             // installed, the helper with force each time.
                             environment_.after(kMenuAppLaunchDelay, [this, replaced] {
                                 environment_.openApp(KRAppLauncher::menuAppBundleIdentifier,
                                                      this->paths().menuAppPath, replaced, nullptr);
                             });
                         });
}

bool KRFlowManager::isRemovableBundle(const QString& path, const QString& bundleIdentifier) {
    // The path must equal its cleaned form, which refuses "/a/../b.app", doubled slashes and a
    // trailing slash. What is checked is then literally what gets removed.
    if (path.isEmpty() || QDir::isRelativePath(path) || QDir::cleanPath(path) != path ||
        !path.endsWith(QLatin1String(".app"))) {
        return false;
    }
    const QFileInfo info(path);
    const QString parent = info.path();
    if (!isOwnItem(info) || !info.isDir() || parent == QLatin1String("/")) {
        return false;
    }
    // The name alone is not enough: the identifier is read from the bundle itself.
    return KRBundle(path).bundleIdentifier() == bundleIdentifier;
}

// Two levels of proof: name, owner and kind let the folder be touched at all, and an installed
// bundle inside lets it be removed whole. An empty path returns false without a report.
bool KRFlowManager::removeInstallFolder(const QString& folder) {
    const QFileInfo info(folder);
    if (folder.isEmpty() || QDir::isRelativePath(folder) || QDir::cleanPath(folder) != folder ||
        info.fileName() != KRFileManagerExtension::installFolderName || !isOwnItem(info) ||
        !info.isDir()) {
        if (!folder.isEmpty()) {
            report(QStringLiteral("%1 is not the program's folder and stays").arg(folder));
        }
        return false;
    }
    // The installed bundles mark the folder as the program's: it goes with everything in it.
    const QString helper = folder + QLatin1Char('/') + KRFileManagerExtension::helperAppName;
    const QString menu = folder + QLatin1Char('/') + KRFileManagerExtension::menuAppName;
    // One of the two bundles is enough, so a half-finished installation can still be removed as a
    // whole.
    if (isRemovableBundle(helper, KRAppLauncher::helperAppBundleIdentifier) ||
        isRemovableBundle(menu, KRAppLauncher::menuAppBundleIdentifier)) {
        QString error;
        if (!KRFileManager::removeItem(folder, &error)) {
            report(QStringLiteral("%1 stays: %2").arg(folder, error));
            return false;
        }
        return true;
    }
    // Without them only what the installer puts there goes, and the folder once it is empty.
    const QString tool = folder + QLatin1Char('/') + KRFileManagerExtension::smcExeName;
    if (KRFileManager::itemExists(tool)) {
        KRFileManager::removeItem(tool);
    }
    // Hidden and System bring in dot files and broken links, which a plain listing leaves out.
    const QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden |
                                                     QDir::System | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        for (const QString& item :
             {KRFileManagerExtension::helperAppName, KRFileManagerExtension::menuAppName,
              KRFileManagerExtension::smcExeName}) {
            if (KRFileManager::isTemporarySibling(name, item)) {
                KRFileManager::removeItem(folder + QLatin1Char('/') + name);
            }
        }
    }
    // rmdir removes only an empty folder, so it is also the test for foreign files: anything left
    // makes it fail and the folder stays.
    if (!QDir().rmdir(folder)) {
        report(QStringLiteral("%1 holds other files and stays").arg(folder));
        return false;
    }
    return true;
}

void KRFlowManager::uninstall() {
    environment_.terminateApp(KRAppLauncher::helperAppBundleIdentifier, false);
    environment_.terminateApp(KRAppLauncher::menuAppBundleIdentifier, false);
    // While the SMC tool is still installed.
    environment_.returnFansToSystem();
    environment_.removeHelperAgent();
    // What stays is said in one alert before the application ends.
    QStringList kept;
    const QString folder = paths().applicationSupportPath;
    if (!removeInstallFolder(folder) && KRFileManager::itemExists(folder)) {
        kept << folder;
    }
    if (!environment_.clearData()) {
        report(QStringLiteral("the sensor database stays: its folder is a link, or its files "
                              "could not be removed"));
        kept << KRFileManagerExtension::appGroupURL().toLocalFile();
    }
    const QString bundle = paths().mainBundlePath;
    if (isRemovableBundle(bundle, KRAppLauncher::mainAppBundleIdentifier)) {
        // Gone with the bundle: the desktop entry that starts it.
        if (KRFileManager::removeItem(bundle)) {
            KRLaunchServices::unregisterBundle(KRAppLauncher::mainAppBundleIdentifier);
        } else {
            kept << bundle;
        }
    } else if (!bundle.isEmpty()) {
        report(QStringLiteral("%1 is not a Kelvara bundle of this user and stays").arg(bundle));
        kept << bundle;
    }
    if (!kept.isEmpty()) {
        KRModalAlert::run(nullptr,
                          {KRModalAlert::Style::Warning,
                           KRLocalized::string(QStringLiteral("uninstall-kept-alert-message")),
                           kept.join(QLatin1Char('\n'))});
    }
    environment_.terminateSelf();
}
