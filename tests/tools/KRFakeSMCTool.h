#pragma once

#include "core/data/KRFileManagerExtension.h"

#include <QtCore/QFile>
#include <QtCore/QString>
#include <QtCore/QStringList>

// A stand-in for the SMC tool at the installed path: a script that logs its arguments, one run
// a line, and exits with the given status (a mode write "F?Md" with modeStatus).
class KRFakeSMCTool {
public:
    explicit KRFakeSMCTool(int status = 0, int modeStatus = 0)
        : path_(KRFileManagerExtension::smcExePath()),
          log_(qEnvironmentVariable("KELVARA_TEST_HOME") + QStringLiteral("/tool.log")) {
        QFile script(path_);
        script.open(QIODevice::WriteOnly);
        script.write(QStringLiteral("#!/bin/sh\n"
                                    "echo \"$*\" >> '%1'\n"
                                    "case \"$2\" in F?Md) exit %2 ;; esac\n"
                                    "exit %3\n")
                         .arg(log_)
                         .arg(modeStatus)
                         .arg(status)
                         .toUtf8());
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    const QString& path() const { return path_; }

    // The runs since the last call.
    QStringList takeRuns() {
        QFile file(log_);
        QStringList runs;
        if (file.open(QIODevice::ReadOnly)) {
            runs = QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
            file.close();
            file.remove();
        }
        return runs;
    }

private:
    QString path_;
    QString log_;
};
