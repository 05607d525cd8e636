/*
 * Reads whole files with plain POSIX calls, going on until end of file rather than trusting a
 * size, since files in /proc commonly report zero. The QString variants all end in the one native
 * reader.
 */
#include "platform/host/KRHostFile.h"

#include <QtCore/QFile>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

std::optional<QByteArray> KRHostFile::read(const QString& path) {
    return readNative(QFile::encodeName(path).constData());
}

std::optional<QByteArray> KRHostFile::readNative(const char* path) {
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return std::nullopt;
    }
    QByteArray content;
    char buffer[16384];
    for (;;) {
        // A read interrupted by a signal (EINTR) matches no branch below and is simply tried
        // again.
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got > 0) {
            content.append(buffer, got);
        } else if (got == 0) {
            break;
        } else if (errno != EINTR) {
            // close may change errno, so the read's error is saved and put back.
            const int error = errno;
            ::close(fd);
            errno = error;
            return std::nullopt;
        }
    }
    ::close(fd);
    return content;
}

QString KRHostFile::readTrimmed(const QString& path) {
    const auto content = read(path);
    if (!content) {
        return {};
    }
    return QString::fromUtf8(content->trimmed());
}
