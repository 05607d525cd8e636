#pragma once

#include "platform/host/KRHostSource.h"

#include <QtCore/QString>

#include <cstdint>
#include <optional>

// The disk that holds the root volume: the device mounted on "/" in /proc/self/mountinfo and
// its whole disk in /sys/class/block. A simulated Mac's profile names its disk instead.
class KRBootDisk {
public:
    struct Description {
        QString mediaName;
        QString deviceModel;
        std::int64_t size = 0;
        bool removable = false;
    };

    explicit KRBootDisk(KRHostSource source = KRHostSource::current());

    // The block device of the root volume ("nvme0n1p2"); nullopt when none is mounted on "/"
    // or the mount is not backed by a block device.
    std::optional<QString> rootVolumeDevice() const;
    // The description of the disk holding that device; nullopt when it has none.
    std::optional<Description> describe(const QString& device) const;

private:
    QString wholeDisk(const QString& device) const;

    KRHostSource source_;
};
