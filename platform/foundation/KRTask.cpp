/*
 * Spawns a program with two pipes, collects what it writes, then reaps it. run builds the
 * arguments, starts the child in its own process group and polls both pipes until both end or the
 * time limit passes; reap then waits for the exit or kills the group. One deadline covers reading
 * and reaping together. The Fd wrappers close whatever is still open on each way out of run.
 */
#include "platform/foundation/KRTask.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

class Fd {
public:
    Fd() = default;
    explicit Fd(int fd) : fd_(fd) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() { reset(); }
    int get() const { return fd_; }
    void reset() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
        // The -1 makes a second reset harmless, and it is also how run sees that a pipe has ended.
        fd_ = -1;
    }
    int* out() { return &fd_; }

private:
    int fd_ = -1;
};

struct Pipe {
    Fd read;
    Fd write;
    bool open() {
        int fds[2];
        // Close-on-exec keeps these ends out of spawned programs; the dup2 actions in run give the
        // child just its own output ends.
        if (::pipe2(fds, O_CLOEXEC) != 0) {
            return false;
        }
        *read.out() = fds[0];
        *write.out() = fds[1];
        return true;
    }
};

int remainingMs(Clock::time_point deadline) {
    // Rounds down, so 1.9 ms gives 1 and 0.9 ms gives 0, which ends the reading loop. The result
    // is never negative, which poll would take as no limit.
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// Waits for the child until the deadline; kills its process group when it is still running then.
void reap(pid_t pid, Clock::time_point deadline, KRTaskResult& result) {
    int status = 0;
    for (;;) {
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid) {
            break;
        }
        // There is no child left to wait for; exitStatus keeps its -1.
        if (done < 0 && errno != EINTR) {
            return;
        }
        if (Clock::now() >= deadline) {
            // Reached only when the waitpid above found the child still running, so one that has
            // just exited does not count as timed out.
            result.timedOut = true;
            ::kill(-pid, SIGKILL);
            ::kill(pid, SIGKILL);
            while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // A child that calls exit(3) gives 3; one ended by SIGKILL gives -1.
    result.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

KRTask::KRTask(QString executablePath, QStringList arguments)
    : executablePath_(std::move(executablePath)), arguments_(std::move(arguments)) {}

KRTaskResult KRTask::run() const {
    KRTaskResult result;
    Pipe out;
    Pipe err;
    if (!out.open() || !err.open()) {
        result.launchError = QString::fromLocal8Bit(std::strerror(errno));
        return result;
    }

    const QByteArray path = executablePath_.toLocal8Bit();
    std::vector<QByteArray> storage;
    storage.reserve(arguments_.size() + 1);
    storage.push_back(path);
    for (const QString& argument : arguments_) {
        storage.push_back(argument.toLocal8Bit());
    }
    // These pointers lead into storage, which must stay unchanged until the spawn is done.
    std::vector<char*> argv;
    for (QByteArray& item : storage) {
        argv.push_back(item.data());
    }
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out.write.get(), STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err.write.get(), STDERR_FILENO);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // A process group of its own, so a timed-out child is killed together with its children.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    // Group 0 means the child's own process number, which the negative pid in reap relies on.
    posix_spawnattr_setpgroup(&attributes, 0);

    pid_t pid = -1;
    const int spawnError =
        ::posix_spawn(&pid, path.constData(), &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    // While the parent keeps a write end open, reading that pipe would never come to its end.
    out.write.reset();
    err.write.reset();
    if (spawnError != 0) {
        result.launchError = QString::fromLocal8Bit(std::strerror(spawnError));
        return result;
    }
    result.launched = true;

    const Clock::time_point deadline = Clock::now() + timeLimit_;
    Fd* readEnds[2] = {&out.read, &err.read};
    QByteArray* sinks[2] = {&result.standardOutput, &result.standardError};
    char buffer[65536];
    while (out.read.get() >= 0 || err.read.get() >= 0) {
        pollfd fds[2];
        for (int i = 0; i < 2; ++i) {
            // A pipe that has ended has descriptor -1 here, which poll skips.
            fds[i] = {readEnds[i]->get(), POLLIN, 0};
        }
        const int left = remainingMs(deadline);
        if (left == 0) {
            break;
        }
        const int ready = ::poll(fds, 2, left);
        if (ready < 0 && errno != EINTR) {
            break;
        }
        // After a timeout or an interrupted poll there is nothing to read, and the outer loop
        // checks the deadline again.
        for (int i = 0; i < 2 && ready > 0; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0) {
                continue;
            }
            // A hang-up sets revents too: the reads first take what is left in the pipe, then give
            // 0.
            const ssize_t got = ::read(fds[i].fd, buffer, sizeof buffer);
            if (got > 0) {
                sinks[i]->append(buffer, got);
            } else if (got == 0 || errno != EINTR) {
                readEnds[i]->reset();
            }
        }
    }
    // A child that is still writing now gets a broken pipe instead of blocking on a full one.
    out.read.reset();
    err.read.reset();
    reap(pid, deadline, result);
    return result;
}
