/*
 * Applies a change to the fan state as one locked read, modify and write of a file. update and
 * updateShared differ only in what follows when the file cannot be used: the first falls back to
 * memory_, the second reports the problem. The mutex keeps threads sharing this object apart, and
 * the file lock does the same between processes. updateFile opens the folder, then the file
 * relative to it, checks both through their descriptors, and only then locks and reads.
 */
#include "platform/iokit/KRFanStateFile.h"

#include "platform/iokit/KRResourceLocator.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

// Closes the descriptor (and so drops its lock) however the update ends.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    // A copy would close the same descriptor twice and drop the lock early.
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

bool readAll(int fd, std::string& text) {
    text.clear();
    char buffer[4096];
    off_t offset = 0;
    for (;;) {
        // pread takes its own offset, so the descriptor's file position plays no part; a count of
        // 0 is the end of the file.
        const ssize_t count = ::pread(fd, buffer, sizeof(buffer), offset);
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        if (count == 0) {
            return true;
        }
        text.append(buffer, static_cast<std::size_t>(count));
        offset += count;
    }
}

bool writeAll(int fd, const std::string& text) {
    // The old text is cut off first, or a shorter new state would leave the tail of the old one
    // behind it and no longer parse.
    if (::ftruncate(fd, 0) != 0) {
        return false;
    }
    std::size_t written = 0;
    while (written < text.size()) {
        const ssize_t count =
            ::pwrite(fd, text.data() + written, text.size() - written, static_cast<off_t>(written));
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        // pwrite may take only part of the text, so the loop goes on from what was written.
        written += static_cast<std::size_t>(count);
    }
    return true;
}

std::string safeFileName(const std::string& name) {
    std::string result;
    for (char c : name) {
        // A slash becomes '_' as well, so the name stays a single path component: "a/b c" gives
        // "a_b_c". Different names can therefore share one file name.
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == ',' || c == '.' || c == '-' || c == '_';
        result += plain ? c : '_';
    }
    return result;
}

} // namespace

KRFanStateFile::KRFanStateFile(std::string path) : path_(std::move(path)) {}

std::string KRFanStateFile::defaultPath(const std::string& profileName, std::string* problem) {
    const auto refuse = [problem](const std::string& why) {
        if (problem != nullptr) {
            *problem = why;
        }
        return std::string();
    };
    std::string runtime;
    if (KRResourceLocator::isPrivileged()) {
        // Built from the real user id, so the environment has no say here.
        runtime = "/run/user/" + std::to_string(getuid());
    } else if (const char* configured = std::getenv("XDG_RUNTIME_DIR");
               configured != nullptr && *configured != '\0') {
        runtime = configured;
        if (runtime.front() != '/') {
            return refuse("XDG_RUNTIME_DIR " + runtime + " is not an absolute path");
        }
    } else {
        return refuse("XDG_RUNTIME_DIR is not set");
    }
    struct stat info {};
    if (::stat(runtime.c_str(), &info) != 0) {
        return refuse("the runtime folder " + runtime + " cannot be used: " + std::strerror(errno));
    }
    if (!S_ISDIR(info.st_mode)) {
        return refuse("the runtime folder " + runtime + " is not a folder");
    }
    if (info.st_uid != getuid()) {
        return refuse("the runtime folder " + runtime + " does not belong to this user");
    }
    // The mask also covers the set-id and sticky bits, so 01700 is refused just as 0755 is.
    if ((info.st_mode & 07777) != 0700) {
        char mode[8];
        std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(info.st_mode & 07777));
        return refuse("the runtime folder " + runtime + " has mode " + mode + ", not 0700");
    }
    return runtime + "/kelvara/smc-" + safeFileName(profileName) + ".json";
}

KRFanState KRFanStateFile::update(const Change& change, std::string* problem) {
    std::lock_guard lock(mutex_);
    KRFanState result;
    std::string why;
    // An empty path skips the file altogether.
    if (!path_.empty() && updateFile(change, result, why)) {
        return result;
    }
    if (problem != nullptr) {
        *problem = why;
    }
    // memory_ is kept apart from the file: changes made here are not carried over if the file
    // becomes usable later. A failed write comes after change has already run on the file's state,
    // so change can be called twice in one update.
    change(memory_);
    return memory_;
}

std::optional<KRFanState> KRFanStateFile::updateShared(const Change& change, std::string& problem) {
    std::lock_guard lock(mutex_);
    KRFanState result;
    if (path_.empty()) {
        problem = "there is no state file";
        return std::nullopt;
    }
    if (!updateFile(change, result, problem)) {
        return std::nullopt;
    }
    return result;
}

bool KRFanStateFile::updateFile(const Change& change, KRFanState& result, std::string& problem) {
    // For "/a/b.json" the folder is "/a" and the name "b.json"; a path without a slash refers to
    // the current directory.
    const std::size_t slash = path_.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : path_.substr(0, slash);
    const std::string name = path_.substr(slash == std::string::npos ? 0 : slash + 1);
    const bool privileged = KRResourceLocator::isPrivileged();
    // Only a folder made just now changes owner. An existing one makes mkdir fail, which is not an
    // error here, because the open and the checks below decide whether it can be used.
    if (::mkdir(folder.c_str(), 0700) == 0 && privileged) {
        // A privileged writer leaves the folder and file to the user whose state it is.
        if (::chown(folder.c_str(), getuid(), getgid()) != 0) {
            problem = "the folder " + folder + " cannot be given to the user";
            return false;
        }
    }
    // Everything below goes through the folder as opened, so no link swapped in meanwhile counts.
    Descriptor directory(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat info {};
    if (directory.get() < 0 || ::fstat(directory.get(), &info) != 0) {
        problem = "the folder " + folder + " cannot be used (" + std::strerror(errno) + ")";
        return false;
    }
    // Any permission for group or others is refused, so 0700 passes and 0750 does not.
    if (info.st_uid != getuid() || (info.st_mode & 077) != 0) {
        problem = "the folder " + folder + " is not the user's own";
        return false;
    }
    // O_NONBLOCK keeps the open from waiting on a FIFO or device before the type check below can
    // refuse it. A link as the last component fails with ELOOP.
    Descriptor file(::openat(directory.get(), name.c_str(),
                             O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600));
    if (file.get() < 0) {
        problem = "the state file " + path_ + " cannot be used (" +
                  (errno == ELOOP ? std::string("it is a symbolic link") : std::strerror(errno)) +
                  ")";
        return false;
    }
    if (::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
        problem = "the state file " + path_ + " is not a regular file";
        return false;
    }
    // A file just created by a privileged process still belongs to the effective user until the
    // fchown below, so either id is accepted.
    if (info.st_uid != getuid() && info.st_uid != geteuid()) {
        problem = "the state file " + path_ + " belongs to another user";
        return false;
    }
    if (privileged && ::fchown(file.get(), getuid(), getgid()) != 0) {
        problem = "the state file " + path_ + " cannot be given to the user";
        return false;
    }
    // Waits until other holders release the lock. It has to be held before the read, or two
    // processes could start from the same state and one change would be lost.
    while (::flock(file.get(), LOCK_EX) != 0) {
        if (errno != EINTR) {
            problem = "the state file " + path_ + " cannot be locked";
            return false;
        }
    }
    std::string text;
    if (!readAll(file.get(), text)) {
        problem = "the state file " + path_ + " cannot be read";
        return false;
    }
    // A damaged or foreign file starts the simulation afresh rather than stopping it.
    const auto parsed = nlohmann::json::parse(text, nullptr, false);
    // A newly created file is empty and does not parse, so it takes the same path as a damaged one
    // and starts from a default state.
    result = KRFanState::fromJSON(parsed).value_or(KRFanState{});
    change(result);
    if (!writeAll(file.get(), result.toJSON().dump())) {
        problem = "the state file " + path_ + " cannot be written";
        return false;
    }
    return true;
}
