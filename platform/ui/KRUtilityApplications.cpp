/*
 * Maps each utility to an ordered list of desktop programs and starts the first one installed.
 * launch() relies on find(), which walks candidates() and resolves the name to a path. Nothing is
 * remembered between calls, so a program installed meanwhile is found at the next launch.
 */
#include "platform/ui/KRUtilityApplications.h"

#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>

QList<KRUtilityApplications::Candidate> KRUtilityApplications::candidates(Utility utility) {
    switch (utility) {
    case Utility::ActivityMonitor:
        // The order is the preference: with both ksysguard and lxtask installed, ksysguard is
        // opened.
        return {{"gnome-system-monitor", {}}, {"plasma-systemmonitor", {}}, {"ksysguard", {}},
                {"mate-system-monitor", {}},  {"xfce4-taskmanager", {}},    {"lxtask", {}}};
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
    // Taken by value, because the bare name is replaced by the path found while the arguments stay
    // as listed.
    for (Candidate candidate : candidates(utility)) {
        const QString path = QStandardPaths::findExecutable(candidate.program, searchPaths);
        if (!path.isEmpty()) {
            candidate.program = path;
            return candidate;
        }
    }
    return std::nullopt;
}

QStringList KRUtilityApplications::programNames(Utility utility) {
    QStringList names;
    for (const Candidate& candidate : candidates(utility)) {
        names.append(candidate.program);
    }
    return names;
}

std::optional<KRUtilityApplications::LaunchFailure>
KRUtilityApplications::launch(Utility utility, const QStringList& searchPaths) {
    const auto found = find(utility, searchPaths);
    if (!found) {
        // The empty program tells the caller that no candidate was found; the failure below
        // carries the path that would not start.
        return LaunchFailure{};
    }
    // Reports only whether the process could be started; how it fares or exits afterwards is not
    // followed.
    if (!QProcess::startDetached(found->program, found->arguments)) {
        return LaunchFailure{found->program};
    }
    return std::nullopt;
}
