/*
 * Opens a desktop utility by trying known program names in order. launch asks find, which walks
 * the candidates until one resolves to an executable, and then starts that path detached. A
 * failure comes back as false, with a message when the caller passed somewhere to put it.
 */
#include "platform/ui/KRUtilityApplications.h"

#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>

QList<KRUtilityApplications::Candidate> KRUtilityApplications::candidates(Utility utility) {
    switch (utility) {
    case Utility::ActivityMonitor:
        return {{"gnome-system-monitor", {}}, {"plasma-systemmonitor", {}}, {"ksysguard", {}},
                {"mate-system-monitor", {}},  {"xfce4-taskmanager", {}},    {"lxtask", {}}};
    // The order is the preference: x-terminal-emulator, the Debian alternatives name for the
    // system's chosen terminal, comes before any particular program.
    case Utility::Terminal:
        return {{"x-terminal-emulator", {}},
                {"gnome-terminal", {}},
                {"konsole", {}},
                {"xfce4-terminal", {}},
                {"mate-terminal", {}},
                {"lxterminal", {}},
                {"xterm", {}}};
    case Utility::SystemInformation:
        return {{"hardinfo2", {}},
                {"hardinfo", {}},
                {"kinfocenter", {}},
                {"gnome-control-center", {"info-overview"}}};
    }
    return {};
}

QString KRUtilityApplications::displayName(Utility utility) {
    switch (utility) {
    case Utility::ActivityMonitor:
        return QStringLiteral("Activity Monitor");
    case Utility::Terminal:
        return QStringLiteral("Terminal");
    case Utility::SystemInformation:
        return QStringLiteral("System Information");
    }
    return QString();
}

std::optional<KRUtilityApplications::Candidate>
KRUtilityApplications::find(Utility utility, const QStringList& searchPaths) {
    // A copy, so the bare name can be replaced by the path found while the arguments stay as
    // listed.
    for (Candidate candidate : candidates(utility)) {
        const QString path = QStandardPaths::findExecutable(candidate.program, searchPaths);
        if (!path.isEmpty()) {
            candidate.program = path;
            return candidate;
        }
    }
    return std::nullopt;
}

bool KRUtilityApplications::launch(Utility utility, QString* error,
                                   const QStringList& searchPaths) {
    const auto found = find(utility, searchPaths);
    if (!found) {
        if (error) {
            *error = QStringLiteral("no %1 program is installed").arg(displayName(utility));
        }
        return false;
    }
    // True means only that the process was started. When the start fails, the next candidate is
    // not tried.
    if (!QProcess::startDetached(found->program, found->arguments)) {
        if (error) {
            *error = QStringLiteral("%1 could not be started").arg(found->program);
        }
        return false;
    }
    return true;
}
