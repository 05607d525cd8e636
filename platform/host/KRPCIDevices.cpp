/*
 * Lists graphics devices from the source's machine identity or, without one, by walking the PCI
 * folders in sysfs. On the sysfs path each folder gives its class, vendor and device numbers as
 * hexadecimal text. The two identifiers are looked up in a pci.ids file, and built-in names or the
 * bare numbers stand in for what the lookup leaves empty. Nothing is kept between calls, so an
 * installed database is scanned again for each display device.
 */
#include "platform/host/KRPCIDevices.h"

#include "platform/host/KRHostFile.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QHash>

#include <algorithm>

namespace {

struct Names {
    QString vendor;
    QString device;
};

// The shortest common form of a vendor's name: its bracketed short name ("Advanced Micro
// Devices, Inc. [AMD/ATI]" gives "AMD/ATI"), else its first word ("NVIDIA Corporation").
QString shortVendor(const QString& vendor) {
    // Only the last bracket pair counts. A name without a closing bracket after the opening one
    // falls through to its first word.
    const int open = vendor.lastIndexOf(QLatin1Char('['));
    const int close = vendor.lastIndexOf(QLatin1Char(']'));
    if (open >= 0 && close > open) {
        return vendor.mid(open + 1, close - open - 1);
    }
    return vendor.section(QLatin1Char(' '), 0, 0);
}

// Vendors of graphics processors by identifier, for machines without the pci.ids database.
QString knownVendor(std::uint32_t vendorId) {
    switch (vendorId) {
    case 0x10de:
        return QStringLiteral("NVIDIA");
    case 0x1002:
        return QStringLiteral("AMD");
    case 0x8086:
        return QStringLiteral("Intel");
    default:
        return {};
    }
}

// Looks the vendor and device up in a pci.ids file: vendor lines start in the first column,
// their devices follow indented by one tab.
Names lookUp(const QString& database, std::uint32_t vendorId, std::uint32_t deviceId) {
    Names names;
    QFile file(database);
    if (!file.open(QIODevice::ReadOnly)) {
        return names;
    }
    // The file writes identifiers as four lower-case digits, so 0x2de has to become "02de" to
    // match.
    const QByteArray vendorKey = QByteArray::number(vendorId, 16).rightJustified(4, '0');
    const QByteArray deviceKey = QByteArray::number(deviceId, 16).rightJustified(4, '0');
    bool inVendor = false;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine();
        if (line.isEmpty() || line.startsWith('#')) {
            continue;
        }
        if (line.at(0) != '\t') {
            // The next first-column line ends the wanted vendor's devices, and "C " opens the list
            // of device classes, which comes after all vendors.
            if (inVendor || line.startsWith("C ")) {
                break;
            }
            if (line.startsWith(vendorKey + "  ")) {
                inVendor = true;
                names.vendor = QString::fromUtf8(line.mid(6).trimmed());
            }
        } else if (inVendor && line.size() > 1 && line.at(1) != '\t' &&
                   line.mid(1).startsWith(deviceKey + "  ")) {
            // One tab, four digits and two blanks make the offset 7. Lines with a second tab are
            // subsystems and were passed over by the condition above.
            names.device = QString::fromUtf8(line.mid(7).trimmed());
            break;
        }
    }
    return names;
}

std::uint32_t hexValue(const QString& path) {
    bool ok = false;
    // Base 16 accepts the "0x" prefix that sysfs writes. An unreadable class becomes 0, so
    // displays() skips that device.
    const std::uint32_t value = KRHostFile::readTrimmed(path).toUInt(&ok, 16);
    return ok ? value : 0;
}

} // namespace

KRPCIDevices::KRPCIDevices(KRHostSource source) : source_(std::move(source)) {}

QString KRPCIDevices::databasePath() const {
    for (const char* candidate :
         {"/usr/share/misc/pci.ids", "/usr/share/hwdata/pci.ids", "/usr/share/pci.ids"}) {
        const QString path = source_.path(QString::fromLatin1(candidate));
        if (QFileInfo::exists(path)) {
            return path;
        }
    }
    return {};
}

std::optional<std::vector<KRPCIDevices::Display>> KRPCIDevices::displays() const {
    if (const KRMachineIdentity* identity = source_.identity()) {
        std::vector<Display> list;
        for (const auto& gpu : identity->graphics) {
            list.push_back({gpu.vendor, gpu.model, gpu.cores, gpu.vram});
        }
        return list;
    }
    const QDir bus(source_.path(QStringLiteral("/sys/bus/pci/devices")));
    if (!bus.exists()) {
        return std::nullopt;
    }
    const QString database = databasePath();
    QStringList entries = bus.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    std::sort(entries.begin(), entries.end());
    std::vector<Display> list;
    for (const QString& entry : entries) {
        const QString folder = bus.filePath(entry);
        // The class holds three bytes: base class, subclass and programming interface. 0x030200 >>
        // 16 gives 0x03, a display controller, while 0x020000 gives 0x02 and is skipped.
        if ((hexValue(folder + QStringLiteral("/class")) >> 16) != 0x03) {
            continue;
        }
        const std::uint32_t vendorId = hexValue(folder + QStringLiteral("/vendor"));
        const std::uint32_t deviceId = hexValue(folder + QStringLiteral("/device"));
        const Names names = database.isEmpty() ? Names{} : lookUp(database, vendorId, deviceId);
        QString vendor = names.vendor.isEmpty() ? knownVendor(vendorId) : shortVendor(names.vendor);
        if (vendor.isEmpty()) {
            // Without a database or a built-in name, vendor 0x1a03 is shown as "PCI 1a03".
            vendor = QStringLiteral("PCI %1").arg(vendorId, 4, 16, QLatin1Char('0'));
        }
        const QString device = names.device.isEmpty()
                                   ? QStringLiteral("%1").arg(deviceId, 4, 16, QLatin1Char('0'))
                                   : names.device;
        // The model repeats the short vendor name, so an unlisted NVIDIA device 0x1234 reads
        // "NVIDIA 1234". Cores and memory stay at 0 and empty, as nothing read here gives them.
        list.push_back({vendor, vendor + QLatin1Char(' ') + device, 0, {}});
    }
    return list;
}
