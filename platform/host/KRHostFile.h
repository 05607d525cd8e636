#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <optional>

// Reads the small text files of /proc and /sys in one go.
class KRHostFile {
public:
    // The whole file; nullopt when it cannot be opened or read, with errno telling why.
    static std::optional<QByteArray> read(const QString& path);
    // The same for a path already in the file system's encoding.
    static std::optional<QByteArray> readNative(const char* path);
    // The file's text without surrounding white space; a null string when it cannot be read.
    static QString readTrimmed(const QString& path);
};
