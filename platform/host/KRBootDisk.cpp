/*
 * Names the block device mounted on "/" and describes the disk beneath it from /proc and /sys. The
 * name from rootVolumeDevice() is what describe() takes; wholeDisk() then climbs from a partition
 * to its disk before size and flags are read. When source_ carries a machine identity, both public
 * methods answer from it and read no files.
 */
#include "platform/host/KRBootDisk.h"

#include "platform/host/KRHostFile.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>

namespace {

const QString kIdentityDisk = QStringLiteral("simulated");

} // namespace

KRBootDisk::KRBootDisk(KRHostSource source) : source_(std::move(source)) {}

std::optional<QString> KRBootDisk::rootVolumeDevice() const {
    if (const KRMachineIdentity* identity = source_.identity()) {
        return identity->disk ? std::optional(kIdentityDisk) : std::nullopt;
    }
    const auto mountInfo = KRHostFile::read(source_.path(QStringLiteral("/proc/self/mountinfo")));
    if (!mountInfo) {
        return std::nullopt;
    }
    // Fields: id, parent, major:minor, root, mount point, ...; the last mount on "/" wins.
    QByteArray rootNumbers;
    for (const QByteArray& line : mountInfo->split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        // A line beginning "29 1 259:2 / /" gives "259:2". Shorter lines, such as the empty piece
        // after the final line end, are passed over.
        if (fields.size() > 4 && fields.at(4) == "/") {
            rootNumbers = fields.at(2);
        }
    }
    if (rootNumbers.isEmpty()) {
        return std::nullopt;
    }
    const QDir block(source_.path(QStringLiteral("/sys/class/block")));
    for (const QString& name : block.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        // The dev file holds the same major:minor pair, so "259:2" leads to the folder of that
        // device, for example nvme0n1p2.
        if (KRHostFile::readTrimmed(block.filePath(name) + QStringLiteral("/dev")).toUtf8() ==
            rootNumbers) {
            return name;
        }
    }
    return std::nullopt;
}

QString KRBootDisk::wholeDisk(const QString& device) const {
    const QDir block(source_.path(QStringLiteral("/sys/class/block")));
    // The kernel puts a file named partition in the folders of partitions, so a device without it
    // is a whole disk already.
    if (!QFileInfo::exists(block.filePath(device) + QStringLiteral("/partition"))) {
        return device;
    }
    // A partition is a folder inside its disk's folder.
    for (const QString& name : block.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        // The name prefix is a cheap first test and the folder test decides: nvme0n1p2 is found
        // inside nvme0n1.
        if (name != device && device.startsWith(name) &&
            QFileInfo(block.filePath(name) + QLatin1Char('/') + device).isDir()) {
            return name;
        }
    }
    return {};
}

std::optional<KRBootDisk::Description> KRBootDisk::describe(const QString& device) const {
    if (const KRMachineIdentity* identity = source_.identity()) {
        // With an identity, the one name accepted is the one rootVolumeDevice() hands out.
        if (device != kIdentityDisk || !identity->disk) {
            return std::nullopt;
        }
        const auto& disk = *identity->disk;
        return Description{disk.name, disk.model, disk.size, disk.removable};
    }
    const QString disk = wholeDisk(device);
    if (disk.isEmpty()) {
        return std::nullopt;
    }
    const QString folder = source_.path(QStringLiteral("/sys/class/block/")) + disk;
    bool ok = false;
    const std::int64_t sectors =
        KRHostFile::readTrimmed(folder + QStringLiteral("/size")).toLongLong(&ok);
    // A failed conversion yields 0, which would pass for a disk of no size, so ok decides.
    if (!ok) {
        return std::nullopt;
    }
    Description description;
    description.mediaName = disk;
    description.deviceModel = KRHostFile::readTrimmed(folder + QStringLiteral("/device/model"));
    // The kernel counts sizes in 512-byte sectors whatever the disk's own sector size.
    description.size = sectors * 512;
    description.removable =
        KRHostFile::readTrimmed(folder + QStringLiteral("/removable")) == QLatin1String("1");
    return description;
}
