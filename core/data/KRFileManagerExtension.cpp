/*
 * Works out where the program's parts are installed, where their sources lie and where shared data
 * lives. Source paths lie beside the running executable, while target paths go through
 * applicationSupportPath(), so asking for one also creates the install folder. When that folder
 * cannot be found or created, the target paths come back as null strings.
 */
#include "core/data/KRFileManagerExtension.h"

#include "platform/foundation/KRBundle.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QStandardPaths>

#include <cstdio>

namespace {

QString ensureFolder(const QString& path, const char* what) {
    // mkpath() also creates missing parents. It fails when a plain file already has this name, and
    // then the failure is reported and a null string returned.
    if (QFileInfo(path).isDir() || QDir().mkpath(path)) {
        return path;
    }
    std::fprintf(stderr, "Kelvara: the %s %s cannot be created\n", what, qPrintable(path));
    return QString();
}

} // namespace

QString KRFileManagerExtension::documentsPath() {
    const QString fromEnvironment = qEnvironmentVariable("XDG_DOCUMENTS_DIR");
    if (!fromEnvironment.isEmpty()) {
        return fromEnvironment;
    }
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

QString KRFileManagerExtension::userApplicationSupportFolder() {
    // The generic location carries no application name, so callers append their own folder.
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}

QString KRFileManagerExtension::applicationSupportPath() {
    const QString folder = userApplicationSupportFolder();
    // Without this test the joined path would be "/Kelvara", in the root of the file system.
    if (folder.isEmpty()) {
        return QString();
    }
    return ensureFolder(folder + QLatin1Char('/') + installFolderName, "install folder");
}

QString KRFileManagerExtension::oldApplicationSupportPath() {
    const QString folder = userApplicationSupportFolder();
    return folder.isEmpty() ? QString() : folder + QLatin1Char('/') + oldInstallFolderName;
}

QUrl KRFileManagerExtension::containerURL(const QString& groupIdentifier) {
    const QString folder = userApplicationSupportFolder();
    // A slash or a leading dot is refused so that the result is a direct child of the folder;
    // "../x" would otherwise lead out of it.
    if (folder.isEmpty() || groupIdentifier.isEmpty() ||
        groupIdentifier.contains(QLatin1Char('/')) ||
        groupIdentifier.startsWith(QLatin1Char('.'))) {
        return QUrl();
    }
    return QUrl::fromLocalFile(folder + QLatin1Char('/') + groupIdentifier);
}

QUrl KRFileManagerExtension::appGroupURL() {
    const QUrl container = containerURL(appGroup);
    if (container.isEmpty() ||
        ensureFolder(container.toLocalFile(), "application-group container").isEmpty()) {
        return QUrl();
    }
    return container;
}

QString KRFileManagerExtension::executableFolder() {
    return QFileInfo(KRBundle::runningExecutablePath()).path();
}

QString KRFileManagerExtension::inInstallFolder(const QString& name) {
    const QString folder = applicationSupportPath();
    return folder.isEmpty() ? QString() : folder + QLatin1Char('/') + name;
}

QString KRFileManagerExtension::smcExeSrcPath() {
    return executableFolder() + QLatin1Char('/') + smcExeName;
}

QString KRFileManagerExtension::smcExePath() {
    return inInstallFolder(smcExeName);
}

QString KRFileManagerExtension::menuAppSrcPath() {
    return executableFolder() + QLatin1Char('/') + menuAppName;
}

QString KRFileManagerExtension::menuAppPath() {
    return inInstallFolder(menuAppName);
}

QString KRFileManagerExtension::helperAppSrcPath() {
    return executableFolder() + QLatin1Char('/') + helperAppName;
}

QString KRFileManagerExtension::helperAppPath() {
    return inInstallFolder(helperAppName);
}
