/*
 * Implements KRSysfsAccess on the real file system with plain POSIX calls. Each call opens and
 * closes what it needs, so the one instance that system() hands out holds no state between calls.
 */
#include "platform/iokit/KRSysfsAccess.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class SystemFiles : public KRSysfsAccess {
public:
    bool exists(const std::string& path) override {
        struct stat info {};
        return ::stat(path.c_str(), &info) == 0;
    }

    // Reads in chunks until the end of the file, without asking for its size. A failed open leaves
    // contents as it was; a failure later on leaves the part read so far.
    bool read(const std::string& path, std::string& contents) override {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            return false;
        }
        contents.clear();
        char buffer[256];
        bool ok = true;
        for (;;) {
            const ssize_t count = ::read(fd, buffer, sizeof(buffer));
            // A signal interrupted the call before any data came, so it is simply repeated.
            if (count < 0 && errno == EINTR) {
                continue;
            }
            if (count <= 0) {
                ok = count == 0;
                break;
            }
            contents.append(buffer, static_cast<std::size_t>(count));
        }
        ::close(fd);
        return ok;
    }

    // Opens without creating, so a missing attribute is a failure. A short write also counts as
    // one and is not continued.
    bool write(const std::string& path, const std::string& contents) override {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
        if (fd < 0) {
            return false;
        }
        // Attribute files take one write of the whole text.
        ssize_t count = 0;
        do {
            count = ::write(fd, contents.data(), contents.size());
        } while (count < 0 && errno == EINTR);
        ::close(fd);
        return count == static_cast<ssize_t>(contents.size());
    }

    std::vector<std::string> list(const std::string& folder) override {
        std::vector<std::string> names;
        DIR* dir = ::opendir(folder.c_str());
        if (dir == nullptr) {
            return names;
        }
        while (const dirent* entry = ::readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..") {
                names.push_back(name);
            }
        }
        ::closedir(dir);
        // readdir promises no order.
        std::sort(names.begin(), names.end());
        return names;
    }
};

} // namespace

std::shared_ptr<KRSysfsAccess> KRSysfsAccess::system() {
    static const auto files = std::make_shared<SystemFiles>();
    return files;
}
