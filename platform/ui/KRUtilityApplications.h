#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

// The desktop's own utilities the drop-down panels open: a system monitor, a terminal and a
// system-information viewer. Each is the first of a list of well-known programs found on the
// search path, started detached and without a shell.
class KRUtilityApplications {
public:
    enum class Utility { ActivityMonitor, Terminal, SystemInformation };

    struct Candidate {
        QString program;
        QStringList arguments;
    };

    static QList<Candidate> candidates(Utility utility);
    static QString displayName(Utility utility);

    // The first candidate installed in the folders (the PATH when none are given), with the
    // program's absolute path.
    static std::optional<Candidate> find(Utility utility,
                                         const QStringList& searchPaths = QStringList());
    // Why a utility did not start: none of its candidates is installed (no program), or the one
    // found could not be started.
    struct LaunchFailure {
        QString program;
    };

    // The names of the candidates, in order.
    static QStringList programNames(Utility utility);
    // Nothing when it started.
    static std::optional<LaunchFailure> launch(Utility utility,
                                               const QStringList& searchPaths = QStringList());
};
