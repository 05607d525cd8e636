#include "platform/iokit/KRFanStateFile.h"

#include "platform/iokit/KRResourceLocator.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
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
        written += static_cast<std::size_t>(count);
    }
    return true;
}

std::string safeFileName(const std::string& name) {
    std::string result;
    for (char c : name) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == ',' || c == '.' || c == '-' || c == '_';
        result += plain ? c : '_';
    }
    return result;
}

} // namespace

KRFanStateFile::KRFanStateFile(std::string path) : path_(std::move(path)) {}

std::string KRFanStateFile::defaultPath(const std::string& profileName) {
    std::string runtime;
    if (KRResourceLocator::isPrivileged()) {
        runtime = "/run/user/" + std::to_string(getuid());
    } else if (const char* configured = std::getenv("XDG_RUNTIME_DIR");
               configured != nullptr && *configured == '/') {
        runtime = configured;
    }
    struct stat info {};
    if (runtime.empty() || ::stat(runtime.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        return {};
    }
    return runtime + "/kelvara/smc-" + safeFileName(profileName) + ".json";
}

KRFanState KRFanStateFile::update(const Change& change) {
    std::lock_guard lock(mutex_);
    KRFanState result;
    if (!path_.empty() && updateFile(change, result)) {
        return result;
    }
    change(memory_);
    return memory_;
}

bool KRFanStateFile::updateFile(const Change& change, KRFanState& result) {
    const std::string folder = path_.substr(0, path_.rfind('/'));
    const bool privileged = KRResourceLocator::isPrivileged();
    if (::mkdir(folder.c_str(), 0700) == 0 && privileged) {
        // A privileged writer leaves the folder and file to the user whose state it is.
        if (::chown(folder.c_str(), getuid(), getgid()) != 0) {
            return false;
        }
    }
    Descriptor file(::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (file.get() < 0) {
        return false;
    }
    if (privileged && ::fchown(file.get(), getuid(), getgid()) != 0) {
        return false;
    }
    while (::flock(file.get(), LOCK_EX) != 0) {
        if (errno != EINTR) {
            return false;
        }
    }
    std::string text;
    if (!readAll(file.get(), text)) {
        return false;
    }
    // A damaged or foreign file starts the simulation afresh rather than stopping it.
    const auto parsed = nlohmann::json::parse(text, nullptr, false);
    result = KRFanState::fromJSON(parsed).value_or(KRFanState{});
    change(result);
    return writeAll(file.get(), result.toJSON().dump());
}
