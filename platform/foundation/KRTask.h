#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <chrono>

// What one run of a task gave: both pipes read to their ends, and how the child ended.
struct KRTaskResult {
    // False when the program could not be started; launchError then says why.
    bool launched = false;
    QString launchError;
    QByteArray standardOutput;
    QByteArray standardError;
    // The exit status of a child that exited, -1 when it was killed by a signal.
    int exitStatus = -1;
    // The child outlived the time limit and was killed.
    bool timedOut = false;
};

// A task with pipes: runs one program directly (never through a shell) with standard input on
// /dev/null, reads standard output and standard error at the same time so a child that fills
// one pipe cannot stall, kills a child that outlives the time limit, and always reaps it.
class KRTask {
public:
    explicit KRTask(QString executablePath, QStringList arguments = {});

    void setTimeLimit(std::chrono::milliseconds limit) { timeLimit_ = limit; }
    std::chrono::milliseconds timeLimit() const { return timeLimit_; }

    // Runs the program to its end on the calling thread.
    KRTaskResult run() const;

private:
    QString executablePath_;
    QStringList arguments_;
    std::chrono::milliseconds timeLimit_{std::chrono::seconds(30)};
};
