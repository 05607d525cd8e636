#pragma once

#include <QtCore/QString>

// Writes a crash report on this machine when the process dies of a fatal signal (segmentation
// fault, bus error, abort, illegal instruction, floating-point error): the signal, the time of the
// crash, the process, optionally the user and host, and a backtrace, into crash-<pid>-<seconds>.txt
// in the folder. Then the signal takes its normal course. Installed at start, from the main thread;
// installing again changes the folder and options.
class KRCrashReportWriter {
public:
    struct Options {
        QString serviceAddress;
        // Adds the user name and the host name to the report.
        bool sendDefaultPii = false;
    };

    static bool install(const QString& directory, const Options& options);
    static bool isInstalled();
};
