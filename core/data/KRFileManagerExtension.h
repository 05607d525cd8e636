#pragma once

#include <QtCore/QString>
#include <QtCore/QUrl>

// The folders and files the system installs and shares. Safe from any thread; every call
// computes its answer anew.
class KRFileManagerExtension {
public:
    static inline const QString installFolderName = QStringLiteral("Kelvara");
    static inline const QString oldInstallFolderName = QStringLiteral("Caldrix");
    static inline const QString smcExeName = QStringLiteral("Kelvara SMC");
    static inline const QString menuAppName = QStringLiteral("Kelvara Menu.app");
    static inline const QString helperAppName = QStringLiteral("Kelvara Helper.app");
    static inline const QString appGroup = QStringLiteral("R2K8W5N3JD.group.com.quellar.caldrix");
    static inline const QString legacyAppGroup = QStringLiteral("group.com.quellar.caldrix");

    static QString documentsPath();
    // The install folder in the user's Application Support folder, created when missing. Null
    // (and reported) when there is no such folder or it cannot be created, so nothing is ever
    // installed or stored relative to the working directory.
    static QString applicationSupportPath();
    // Where an older version installed itself; not created.
    static QString oldApplicationSupportPath();
    // The shared container of the application group, created when missing; empty (and
    // reported) when it cannot be made.
    static QUrl appGroupURL();
    // The container of any application group, as it would be; not created.
    static QUrl containerURL(const QString& groupIdentifier);

    static QString smcExeSrcPath();
    static QString smcExePath();
    static QString menuAppSrcPath();
    static QString menuAppPath();
    static QString helperAppSrcPath();
    static QString helperAppPath();

private:
    static QString userApplicationSupportFolder();
    static QString executableFolder();
    static QString inInstallFolder(const QString& name);
};
