#pragma once

#include <QtCore/QString>

#include <sys/types.h>

// A running application as the session bus sees it: the owner of its bundle identifier.
// Terminate asks it to quit on the bus, signalTerminate sends SIGTERM and forceTerminate
// SIGKILL. Signals go only to a process of this user, and never to this process, which quits
// through its own main queue instead.
class KRRunningApplication {
public:
    KRRunningApplication(QString bundleIdentifier, pid_t processIdentifier, uid_t owner,
                         bool current);

    const QString& bundleIdentifier() const { return bundleIdentifier_; }
    pid_t processIdentifier() const { return processIdentifier_; }
    bool isCurrentProcess() const { return current_; }

    bool terminate() const;
    bool signalTerminate() const;
    bool forceTerminate() const;

private:
    bool sendSignal(int signal) const;

    QString bundleIdentifier_;
    pid_t processIdentifier_;
    uid_t owner_;
    bool current_;
};
