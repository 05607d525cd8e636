#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <memory>

// Runs one command with administrator rights and waits for its end: directly in a process that
// already runs as root, otherwise through pkexec, which asks for an administrator's password.
// The command is started without a shell; its output is read and dropped.
class KRPrivilegedRunner {
public:
    static inline const QString PkexecPath = QStringLiteral("/usr/bin/pkexec");

    virtual ~KRPrivilegedRunner() = default;

    // The command's exit status; -1 when it could not be started, was killed or outlived the
    // time limit. A refused or cancelled authorisation is pkexec's 126 or 127.
    virtual int run(const QString& program, const QStringList& arguments);

    // The runner of this process; a stand-in replaces it (nullptr brings back the real one).
    static std::shared_ptr<KRPrivilegedRunner> current();
    static void setCurrent(std::shared_ptr<KRPrivilegedRunner> runner);
};
