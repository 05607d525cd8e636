#include "platform/foundation/KRWorkspace.h"

#include "platform/foundation/KRApplicationIdentity.h"
#include "platform/foundation/KRMainQueue.h"
#include "platform/foundation/KRUserDefaults.h"
#include "platform/process/KRSharedInstance.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QMimeDatabase>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QUrl>
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusConnectionInterface>
#include <QtDBus/QDBusMessage>
#include <QtDBus/QDBusPendingCallWatcher>
#include <QtDBus/QDBusPendingReply>

#include <cstdio>

namespace {

// Where each application last ran from, by bundle identifier.
KRUserDefaults& registry() {
    static KRSharedInstance<KRUserDefaults> suite([] {
        return std::make_shared<KRUserDefaults>(QStringLiteral("com.quellar.caldrix.applications"));
    });
    return *suite.get();
}

const QString kFileManagerService = QStringLiteral("org.freedesktop.FileManager1");
const QString kFileManagerPath = QStringLiteral("/org/freedesktop/FileManager1");
const QString kOpener = QStringLiteral("xdg-open");
// A file manager that is not running yet is started by the bus first.
constexpr int kFileManagerTimeoutMs = 10000;

// Reads the identifier from the bundle itself, so a path from the registry or from a folder scan
// counts only while the expected application is really there.
bool isBundleOf(const QString& path, const QString& bundleIdentifier) {
    return !path.isEmpty() && KRBundle(path).bundleIdentifier() == bundleIdentifier;
}

// A folder that does not exist lists nothing, so callers may pass places that are merely possible.
// The pattern looks at the name alone; isBundleOf() tells later whose bundle it is.
QStringList bundlesIn(const QString& folder) {
    QStringList found;
    if (folder.isEmpty()) {
        return found;
    }
    for (const QString& name : QDir(folder).entryList({QStringLiteral("*.app")}, QDir::Dirs)) {
        found << folder + QLatin1Char('/') + name;
    }
    return found;
}

// Starts the bundle's executable, detached; the reason when it cannot, null otherwise.
QString startApplication(const QString& bundlePath, const QStringList& arguments) {
    const KRBundle bundle(bundlePath);
    const QString executable = bundle.executablePath();
    QString error;
    // The error stays null on success, and null is what the callers test, so each failing branch
    // has to assign a text.
    if (!bundle.isValid() || executable.isEmpty()) {
        error = QStringLiteral("%1 is not an application bundle").arg(bundlePath);
    } else if (!QFileInfo(executable).isExecutable()) {
        error = QStringLiteral("%1 is not executable").arg(executable);
    } else {
        QProcess process;
        process.setProgram(executable);
        process.setArguments(arguments);
        // The home folder instead of the caller's current one, so the child neither depends on
        // where the caller was started nor keeps that folder in use. The null device keeps it from
        // reading the caller's terminal.
        process.setWorkingDirectory(QDir::homePath());
        process.setStandardInputFile(QProcess::nullDevice());
        if (!process.startDetached()) {
            error =
                QStringLiteral("%1 cannot be started: %2").arg(executable, process.errorString());
        }
    }
    if (!error.isNull()) {
        std::fprintf(stderr, "Kelvara: %s\n", qPrintable(error));
    }
    return error;
}

} // namespace

// Holds at most one element, as a bus name has a single owner. It is empty when the session bus is
// out of reach, the identifier is empty or nobody owns the name.
std::vector<KRRunningApplication>
KRWorkspace::runningApplications(const QString& bundleIdentifier) {
    std::vector<KRRunningApplication> running;
    QDBusConnection bus = QDBusConnection::sessionBus();
    QDBusConnectionInterface* interface = bus.isConnected() ? bus.interface() : nullptr;
    if (!interface || bundleIdentifier.isEmpty()) {
        return running;
    }
    const QDBusReply<QString> owner = interface->serviceOwner(bundleIdentifier);
    if (!owner.isValid() || owner.value().isEmpty()) {
        return running;
    }
    const QDBusReply<uint> pid = interface->servicePid(bundleIdentifier);
    const QDBusReply<uint> uid = interface->serviceUid(bundleIdentifier);
    // The owner may quit between these calls, so pid and uid can fail on their own. An unknown pid
    // becomes 0, and an unknown uid becomes the largest uid_t, because 0 would mean root. The last
    // argument compares unique connection names: it is true when this process itself owns the
    // name.
    running.emplace_back(bundleIdentifier, pid.isValid() ? static_cast<pid_t>(pid.value()) : 0,
                         uid.isValid() ? static_cast<uid_t>(uid.value()) : static_cast<uid_t>(-1),
                         owner.value() == bus.baseService());
    return running;
}

bool KRWorkspace::isRunning(const QString& bundleIdentifier) {
    return !runningApplications(bundleIdentifier).empty();
}

void KRWorkspace::openApplication(const QString& bundlePath, OpenCompletion completion) {
    openApplication(bundlePath, {}, std::move(completion));
}

void KRWorkspace::openApplication(const QString& bundlePath, const QStringList& arguments,
                                  OpenCompletion completion) {
    const QString error = startApplication(bundlePath, arguments);
    if (completion) {
        // Queued although the outcome is already known, so the completion does not run inside this
        // call. The closure holds its own copy of the error, as the local is gone by then.
        KRMainQueue::async(
            [completion = std::move(completion), error] { completion(error.isNull(), error); });
    }
}

bool KRWorkspace::launchApplication(const QString& bundleIdentifier) {
    const QString path = pathForApplication(bundleIdentifier);
    if (path.isEmpty()) {
        std::fprintf(stderr, "Kelvara: no application with the identifier %s was found\n",
                     qPrintable(bundleIdentifier));
        return false;
    }
    // No completion is passed, so a failed start shows on stderr alone; the result tells that a
    // bundle was found.
    openApplication(path, nullptr);
    return true;
}

bool KRWorkspace::openURL(const QString& url, const QString& bundleIdentifier, QString* error) {
    // A running application takes it over the bus; one that quit meanwhile is started anew.
    if (isRunning(bundleIdentifier) &&
        KRApplicationIdentity::openURLInRunningApplication(bundleIdentifier, url, error)) {
        return true;
    }
    const QString path = pathForApplication(bundleIdentifier);
    if (path.isEmpty()) {
        if (error) {
            *error = QStringLiteral("no application with the identifier %1 was found")
                         .arg(bundleIdentifier);
        }
        return false;
    }
    // Should another start of it win the bus name first, this one hands the URL over to it.
    const QString failure = startApplication(path, {url});
    // The caller may pass no error string; startApplication() has printed the reason in either
    // case.
    if (!failure.isNull() && error) {
        *error = failure;
    }
    return failure.isNull();
}

QString KRWorkspace::pathForApplication(const QString& bundleIdentifier) {
    const QString remembered = registry().stringForKey(bundleIdentifier);
    // The application may have been moved or deleted since it registered, so the remembered path
    // is checked before use. A stale one falls through to the scan and stays in the suite until
    // registerApplication() replaces it.
    if (isBundleOf(remembered, bundleIdentifier)) {
        return remembered;
    }
    QStringList candidates;
    const KRBundle& main = KRBundle::mainBundle();
    if (!main.bundlePath().isEmpty()) {
        // The order decides between two copies, as the first match wins. For a main bundle
        // /opt/A.app it is A.app itself, the bundles in /opt/A.app/Contents/MacOS, then those in
        // /opt, where A.app turns up again at the cost of a second check.
        candidates << main.bundlePath();
        candidates << bundlesIn(main.bundlePath() + QStringLiteral("/Contents/MacOS"));
        candidates << bundlesIn(QFileInfo(main.bundlePath()).path());
    }
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (!data.isEmpty()) {
        candidates << bundlesIn(data + QStringLiteral("/Kelvara"));
    }
    for (const QString& candidate : candidates) {
        if (isBundleOf(candidate, bundleIdentifier)) {
            return candidate;
        }
    }
    return QString();
}

void KRWorkspace::registerApplication(const KRBundle& bundle) {
    // Compares before writing, because setObject() replaces the suite's file on disk, while
    // finding the path unchanged costs just a read.
    if (bundle.isValid() &&
        registry().stringForKey(bundle.bundleIdentifier()) != bundle.bundlePath()) {
        registry().setObject(bundle.bundlePath(), bundle.bundleIdentifier());
    }
}

QStringList KRWorkspace::iconNamesForFile(const QString& path) {
    const QMimeType type = QMimeDatabase().mimeTypeForFile(path);
    QStringList names = {type.iconName(), type.genericIconName()};
    // A type may lack either name; empty ones are dropped, so callers must expect fewer than two
    // names, or none.
    names.removeAll(QString());
    return names;
}

bool KRWorkspace::openFile(const QString& path) {
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists()) {
        std::fprintf(stderr, "Kelvara: there is nothing to open at %s\n", qPrintable(path));
        return false;
    }
    // A URL, never a bare path: the opener cannot take it for one of its options.
    const QString url = QUrl::fromLocalFile(info.absoluteFilePath()).toString(QUrl::FullyEncoded);
    // Success means that the opener was started, not that an application has shown the file.
    if (!QProcess::startDetached(kOpener, {url}, QDir::homePath())) {
        std::fprintf(stderr, "Kelvara: %s cannot be started to open %s\n", qPrintable(kOpener),
                     qPrintable(path));
        return false;
    }
    return true;
}

void KRWorkspace::activateFileViewerSelectingFile(const QString& path,
                                                  RevealCompletion completion) {
    const QFileInfo info(path);
    const QString folder = info.absolutePath();
    // Captures copies, since it runs from the main queue or from the bus reply, after this
    // method's locals are gone.
    auto openFolder = [folder, completion] {
        const bool opened = openFile(folder);
        if (completion) {
            completion(opened ? RevealResult::OpenedFolder : RevealResult::Failed);
        }
    };
    QDBusConnection bus = QDBusConnection::sessionBus();
    // A folder is not a file here, so for the folder /home/u/docs its parent /home/u is opened.
    // The fallback is queued to keep the completion from running inside this call.
    if (path.isEmpty() || !info.isFile() || !bus.isConnected()) {
        KRMainQueue::async(openFolder);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        kFileManagerService, kFileManagerPath, kFileManagerService, QStringLiteral("ShowItems"));
    call << QStringList{QUrl::fromLocalFile(info.absoluteFilePath()).toString(QUrl::FullyEncoded)}
         << QString();
    // The watcher has no parent and must free itself; deleteLater() is used because its own signal
    // is still being delivered. A timeout or an absent file manager also arrives as an error reply
    // and leads to the folder.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, kFileManagerTimeoutMs));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [openFolder, completion](QDBusPendingCallWatcher* finished) {
                         finished->deleteLater();
                         const QDBusPendingReply<> reply = *finished;
                         if (reply.isError()) {
                             openFolder();
                         } else if (completion) {
                             completion(RevealResult::SelectedInFileManager);
                         }
                     });
}
