#pragma once

#include "platform/host/KRDesktopApplication.h"
#include "platform/host/KRHostSource.h"

#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <cstdint>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

// The desktop applications that running processes belong to. A process belongs to the
// application whose systemd user unit holds it (the desktop starts each application in a scope
// "app-[<launcher>-]<desktop id>-<number>.scope" or a service "app-[<launcher>-]<desktop id>[@…]
// .service", as /proc/<pid>/cgroup shows), or else to the desktop entry its launcher named in
// GIO_LAUNCHED_DESKTOP_FILE, when the launcher started this very process
// (GIO_LAUNCHED_DESKTOP_FILE_PID). The entry is looked up by its identifier in the applications
// folders, never by a path a process gives; its name is the one for the locale. Both answers are
// remembered: a process's application until a call that does not ask for the process, an
// entry for the life of the object. Safe from any thread.
class KRDesktopApplications {
public:
    // Processes under the source's /proc; entries in the folders, most important first; names
    // for the locale ("de_DE", "sr_RS@latin"; the system's when null).
    explicit KRDesktopApplications(KRHostSource source = KRHostSource::current(),
                                   QStringList applicationFolders = defaultApplicationFolders(),
                                   QString locale = QString());

    // The applications folders of the XDG data folders.
    static QStringList defaultApplicationFolders();

    // The application of each process, in the order asked; none for a process of no
    // application, or one that is gone.
    std::vector<std::optional<KRDesktopApplication>>
    applicationsOfProcesses(const std::vector<std::int64_t>& pids);

    // The desktop identifier in a /proc/<pid>/cgroup text; null when no line names an
    // application unit.
    static QString desktopIdFromCgroup(const QByteArray& cgroup);
    // The desktop identifier of a /proc/<pid>/environ text that its launcher gave the process;
    // null when it names none, or names it for another process.
    static QString desktopIdFromEnvironment(const QByteArray& environment, std::int64_t pid);
    // The entry's name for a locale, by the precedence of desktop entries: lang_COUNTRY@MODIFIER,
    // lang_COUNTRY, lang@MODIFIER, lang, then the plain Name. Keys are "Name" and "Name[xx]".
    static QString localizedValue(const QHash<QString, QString>& entry, const QString& key,
                                  const QString& locale);

private:
    QString desktopIdOfProcess(std::int64_t pid) const;
    std::optional<KRDesktopApplication> application(const QString& desktopId);
    QString findEntry(const QString& folder, const QString& desktopId) const;

    KRHostSource source_;
    QStringList folders_;
    QString locale_;
    std::mutex mutex_;
    std::unordered_map<std::int64_t, QString> processes_;
    QHash<QString, std::optional<KRDesktopApplication>> entries_;
};
