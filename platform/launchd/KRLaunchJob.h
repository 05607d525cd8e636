#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

// A job of a launch-agent domain: a program that runs for the user when the session starts.
struct KRLaunchJob {
    // Names the job, and its entry: "<label>.desktop".
    QString label;
    // Shown by the desktop's list of programs started at login.
    QString displayName;
    // The program's path, which is also the first of its arguments.
    QString program;
    QStringList programArguments;
    // Whether the session starts it; an entry the user switched off is kept but not started.
    bool runAtLoad = true;
    // Set on an entry the user removed; such an entry starts nothing.
    bool hidden = false;
};
