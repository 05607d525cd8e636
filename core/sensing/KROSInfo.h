#pragma once

#include <QtCore/QString>

#include <cstdint>

// The operating system part of the machine description.
struct KROSInfo {
    struct Version {
        std::int64_t major = 0;
        std::int64_t minor = 0;
        std::int64_t patch = 0;
    };

    Version version;
    QString build;
    // What the system calls itself (os-release NAME and PRETTY_NAME) and the kernel's release
    // text ("6.1.0-18-amd64"): the version names above describe the original platform only.
    QString systemName;
    QString prettyName;
    QString kernelRelease;

    // The release name of the version ("Sonoma"); "Unknown" for any other version.
    QString name() const;
    // "major.minor.patch".
    QString versionString() const;
};
