#pragma once

#include "platform/host/KRHostSource.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <optional>

// System facts by sysctl name, in sysctl's own encodings: strings end in a NUL byte, counts are
// 4-byte and sizes 8-byte native integers, "kern.boottime" is a time value of seconds and
// microseconds. Read from /proc/cpuinfo, /proc/meminfo, /proc/stat, /proc/sys/kernel,
// /sys/devices/system/cpu and /sys/class/dmi/id; a simulated Mac's profile supplies the model
// identifier, the processor brand and the processor counts.
class KRSysctl {
public:
    explicit KRSysctl(KRHostSource source = KRHostSource::current());

    // The value's bytes; nullopt for a name this machine does not answer, with errno telling
    // why as sysctl's own does: the error of a source file that could not be read, else ENOENT.
    std::optional<QByteArray> value(const QString& name) const;

private:
    std::optional<QByteArray> lookup(const QString& name) const;
    struct Processors {
        int logical = 0;
        int physical = 0;
        int packages = 0;
        QString brand;
        QString vendor;
        double megahertz = 0;
    };

    Processors processors() const;
    std::optional<QByteArray> cacheSize(int level) const;
    std::optional<QByteArray> frequency() const;
    std::optional<QByteArray> memorySize() const;
    std::optional<QByteArray> bootTime() const;
    std::optional<QByteArray> text(const QString& value) const;

    KRHostSource source_;
};
