/*
 * Reads whole files into memory under a size limit, and writes and renames files with plain POSIX
 * calls. read() chains the steps: openForReading yields a descriptor only for a regular file,
 * readAll drains it, and the descriptor is closed whether or not that worked. The reading calls
 * explain a failure in their error text, while writeAll and renameWithoutReplacing return only
 * false.
 */
#include "platform/files/KRRegularFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Whole mebibytes are shortened: 2097152 gives "2 MiB", 1000 gives "1000 bytes".
std::string sizeText(std::size_t bytes) {
    constexpr std::size_t MiB = 1024 * 1024;
    return bytes % MiB == 0 ? std::to_string(bytes / MiB) + " MiB"
                            : std::to_string(bytes) + " bytes";
}

} // namespace

int KRRegularFile::openForReading(const std::string& path, std::string& error) {
    // Without O_NONBLOCK, opening a FIFO waits for a writer that may never come.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        error = std::strerror(errno);
        return -1;
    }
    struct stat info {};
    // The open descriptor is tested, not the path, so the file checked is the one read even if the
    // path is replaced meanwhile.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        error = "not a regular file";
        ::close(fd);
        return -1;
    }
    return fd;
}

bool KRRegularFile::readAll(int fd, std::size_t limit, std::string& text, std::string& error) {
    text.clear();
    char buffer[65536];
    for (;;) {
        const ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            error = std::strerror(errno);
            return false;
        }
        if (count == 0) {
            return true;
        }
        // Tested before appending, so text never grows past the limit. A file of exactly limit
        // bytes passes; one more byte fails and empties text.
        if (text.size() + static_cast<std::size_t>(count) > limit) {
            error = "larger than " + sizeText(limit);
            text.clear();
            return false;
        }
        text.append(buffer, static_cast<std::size_t>(count));
    }
}

bool KRRegularFile::read(const std::string& path, std::size_t limit, std::string& text,
                         std::string& error) {
    const int fd = openForReading(path, error);
    if (fd < 0) {
        return false;
    }
    const bool read = readAll(fd, limit, text, error);
    ::close(fd);
    return read;
}

bool KRRegularFile::writeAll(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t count = ::write(fd, data.data(), data.size());
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            return false;
        }
        // After a short write of 4 out of 10 bytes, the next call starts at the fifth.
        data.remove_prefix(static_cast<std::size_t>(count));
    }
    return true;
}

bool KRRegularFile::renameWithoutReplacing(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return true;
    }
    // Other errors, such as a taken name, are final; only EINVAL leads to the fallback.
    if (errno != EINVAL) {
        return false;
    }
    // A file system without that rename: a second name, then the first one gone, is as careful.
    if (::link(from.c_str(), to.c_str()) != 0) {
        return false;
    }
    ::unlink(from.c_str());
    return true;
}
