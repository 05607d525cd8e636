#include "platform/host/KRSysctl.h"

#include "platform/host/KRHostFile.h"

#include <QtCore/QSet>
#include <QtCore/QSysInfo>

#include <cerrno>
#include <cstdint>
#include <sys/time.h>

namespace {

// The type decides the length of the answer: four bytes for the counts, eight for sizes and
// frequencies. Since the object's memory is copied as it is, T must be plain data.
template <typename T> QByteArray bytes(T value) {
    return QByteArray(reinterpret_cast<const char*>(&value), sizeof value);
}

// CPU_TYPE_X86_64 and CPU_TYPE_ARM64: the architecture flag (0x01000000) on the base type.
std::int32_t cpuType() {
    // This is the architecture the program was built for. Any other one gives 0, which is still
    // returned as a found value.
    const QString arch = QSysInfo::buildCpuArchitecture();
    if (arch == QLatin1String("x86_64")) {
        return 0x01000007;
    }
    if (arch == QLatin1String("arm64")) {
        return 0x0100000C;
    }
    return 0;
}

} // namespace

KRSysctl::KRSysctl(KRHostSource source) : source_(std::move(source)) {}

std::optional<QByteArray> KRSysctl::text(const QString& value) const {
    // An empty string counts as not found, so a missing file does not turn into an answer of one
    // NUL byte.
    if (value.isEmpty()) {
        return std::nullopt;
    }
    return value.toUtf8() + '\0';
}

KRSysctl::Processors KRSysctl::processors() const {
    Processors result;
    const auto content = KRHostFile::read(source_.path(QStringLiteral("/proc/cpuinfo")));
    if (!content) {
        return result;
    }
    // Core ids repeat in each package and for each hyperthread, so cores are counted as distinct
    // "package:core" pairs. Two packages with core ids 0 and 1 and two threads per core give 8
    // logical processors, the 4 pairs 0:0, 0:1, 1:0 and 1:1, and 2 packages.
    QSet<QString> cores;
    QSet<QString> packages;
    QString package;
    for (const QByteArray& line : content->split('\n')) {
        const int colon = line.indexOf(':');
        if (colon < 0) {
            continue;
        }
        const QByteArray key = line.left(colon).trimmed();
        const QString value = QString::fromUtf8(line.mid(colon + 1).trimmed());
        // A "processor" line opens each block and resets the package, so a block without a
        // "physical id" does not inherit the one before. Within a block the "physical id" has to
        // come before the "core id" that uses it.
        if (key == "processor") {
            ++result.logical;
            package = QStringLiteral("0");
        } else if (key == "physical id") {
            package = value;
            packages.insert(value);
        } else if (key == "core id") {
            cores.insert(package + QLatin1Char(':') + value);
        } else if (key == "model name" && result.brand.isEmpty()) {
            result.brand = value;
        } else if (key == "vendor_id" && result.vendor.isEmpty()) {
            result.vendor = value;
        } else if (key == "cpu MHz" && result.megahertz == 0) {
            result.megahertz = value.toDouble();
        }
    }
    // Where no core ids are listed, each logical processor counts as a physical one.
    result.physical = cores.isEmpty() ? result.logical : static_cast<int>(cores.size());
    // Without package ids, one package is assumed if there is any processor. The 0 left otherwise
    // makes lookup() report the name as not found.
    result.packages =
        packages.isEmpty() ? (result.logical > 0 ? 1 : 0) : static_cast<int>(packages.size());
    return result;
}

std::optional<QByteArray> KRSysctl::cacheSize(int level) const {
    const QString base = source_.path(QStringLiteral("/sys/devices/system/cpu/cpu0/cache/index"));
    for (int index = 0; index < 16; ++index) {
        const QString folder = base + QString::number(index);
        const QString levelText = KRHostFile::readTrimmed(folder + QStringLiteral("/level"));
        // The index folders are numbered without gaps, so the first one with no level file ends
        // the search.
        if (levelText.isNull()) {
            break;
        }
        // A level may have separate instruction and data caches; skipping the former leaves the
        // data or unified cache.
        if (levelText.toInt() != level ||
            KRHostFile::readTrimmed(folder + QStringLiteral("/type")) ==
                QLatin1String("Instruction")) {
            continue;
        }
        QString size = KRHostFile::readTrimmed(folder + QStringLiteral("/size"));
        std::int64_t factor = 1;
        if (size.endsWith(QLatin1Char('K'))) {
            factor = 1024;
        } else if (size.endsWith(QLatin1Char('M'))) {
            factor = 1024 * 1024;
        }
        // Only a recognised suffix is cut off; a bare number is taken as bytes. "512K" becomes 512
        // * 1024 = 524288.
        if (factor != 1) {
            size.chop(1);
        }
        bool ok = false;
        const std::int64_t value = size.toLongLong(&ok) * factor;
        // An unreadable size does not end the search; the next index is tried.
        if (ok) {
            return bytes(value);
        }
    }
    return std::nullopt;
}

std::optional<QByteArray> KRSysctl::frequency() const {
    bool ok = false;
    const std::int64_t kilohertz =
        KRHostFile::readTrimmed(
            source_.path(QStringLiteral("/sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq")))
            .toLongLong(&ok);
    if (ok && kilohertz > 0) {
        // The file is in kHz and the answer in Hz: 3600000 becomes 3600000000, too large for a
        // signed 32-bit number.
        return bytes(kilohertz * 1000);
    }
    // Without a cpufreq file the first non-zero "cpu MHz" line serves, which may be the current
    // speed and not the highest.
    const double megahertz = processors().megahertz;
    if (megahertz > 0) {
        return bytes(static_cast<std::int64_t>(megahertz * 1e6));
    }
    return std::nullopt;
}

std::optional<QByteArray> KRSysctl::memorySize() const {
    const auto content = KRHostFile::read(source_.path(QStringLiteral("/proc/meminfo")));
    if (!content) {
        return std::nullopt;
    }
    for (const QByteArray& line : content->split('\n')) {
        if (line.startsWith("MemTotal:")) {
            // The name and its colon take 9 characters, and simplified() reduces the run of blanks
            // before the number. "MemTotal:   16384 kB" gives 16384 * 1024 = 16777216 bytes.
            const QList<QByteArray> fields = line.mid(9).simplified().split(' ');
            bool ok = false;
            const std::int64_t kilobytes = fields.value(0).toLongLong(&ok);
            if (ok) {
                return bytes(kilobytes * 1024);
            }
        }
    }
    return std::nullopt;
}

std::optional<QByteArray> KRSysctl::bootTime() const {
    const auto content = KRHostFile::read(source_.path(QStringLiteral("/proc/stat")));
    if (!content) {
        return std::nullopt;
    }
    for (const QByteArray& line : content->split('\n')) {
        if (line.startsWith("btime ")) {
            bool ok = false;
            const long long seconds = line.mid(6).trimmed().toLongLong(&ok);
            if (ok) {
                // The kernel gives whole seconds here, so the microseconds keep the 0 of this
                // initialisation.
                timeval value{};
                value.tv_sec = static_cast<time_t>(seconds);
                return bytes(value);
            }
        }
    }
    return std::nullopt;
}

std::optional<QByteArray> KRSysctl::value(const QString& name) const {
    // Clearing errno first stops a code from an earlier call being taken for this one. On failure
    // a code set during the lookup is kept, and ENOENT stands for the rest. It is not cleared
    // again on success, so callers must judge by the returned value.
    errno = 0;
    auto result = lookup(name);
    if (!result && errno == 0) {
        errno = ENOENT;
    }
    return result;
}

std::optional<QByteArray> KRSysctl::lookup(const QString& name) const {
    const KRMachineIdentity* identity = source_.identity();
    if (name == QLatin1String("hw.model")) {
        return text(identity ? identity->modelId
                             : KRHostFile::readTrimmed(
                                   source_.path(QStringLiteral("/sys/class/dmi/id/product_name"))));
    }
    if (name == QLatin1String("machdep.cpu.brand_string")) {
        return text(identity ? identity->cpuBrand : processors().brand);
    }
    if (name == QLatin1String("machdep.cpu.vendor")) {
        return text(processors().vendor);
    }
    // A simulated Mac has the processors of its profile, whatever the host has: one logical
    // processor per entry, and the physical cores the profile gives (one per entry when it
    // gives none, as on Apple Silicon, which has no hyperthreading).
    if (identity && !identity->cores.empty()) {
        const auto threads = static_cast<std::int32_t>(identity->cores.size());
        if (name == QLatin1String("machdep.cpu.core_count") ||
            name == QLatin1String("hw.physicalcpu")) {
            return bytes<std::int32_t>(identity->coreCount > 0 && identity->coreCount <= threads
                                           ? static_cast<std::int32_t>(identity->coreCount)
                                           : threads);
        }
        if (name == QLatin1String("machdep.cpu.thread_count") ||
            name == QLatin1String("hw.logicalcpu") || name == QLatin1String("hw.ncpu")) {
            return bytes<std::int32_t>(threads);
        }
    }
    if (name == QLatin1String("machdep.cpu.core_count") ||
        name == QLatin1String("hw.physicalcpu")) {
        const int count = processors().physical;
        return count > 0 ? std::optional(bytes<std::int32_t>(count)) : std::nullopt;
    }
    if (name == QLatin1String("machdep.cpu.thread_count") ||
        name == QLatin1String("hw.logicalcpu") || name == QLatin1String("hw.ncpu")) {
        const int count = processors().logical;
        return count > 0 ? std::optional(bytes<std::int32_t>(count)) : std::nullopt;
    }
    if (name == QLatin1String("hw.packages")) {
        const int count = processors().packages;
        return count > 0 ? std::optional(bytes<std::int32_t>(count)) : std::nullopt;
    }
    if (name == QLatin1String("hw.cpufrequency")) {
        return frequency();
    }
    if (name == QLatin1String("hw.l2cachesize")) {
        return cacheSize(2);
    }
    if (name == QLatin1String("hw.l3cachesize")) {
        return cacheSize(3);
    }
    if (name == QLatin1String("hw.cputype")) {
        return bytes<std::int32_t>(cpuType());
    }
    if (name == QLatin1String("hw.byteorder")) {
        return bytes<std::int32_t>(QSysInfo::ByteOrder == QSysInfo::LittleEndian ? 1234 : 4321);
    }
    if (name == QLatin1String("hw.memsize")) {
        return memorySize();
    }
    if (name == QLatin1String("kern.boottime")) {
        return bootTime();
    }
    if (name == QLatin1String("kern.osrelease")) {
        return text(
            KRHostFile::readTrimmed(source_.path(QStringLiteral("/proc/sys/kernel/osrelease"))));
    }
    if (name == QLatin1String("kern.osversion")) {
        return text(
            KRHostFile::readTrimmed(source_.path(QStringLiteral("/proc/sys/kernel/version"))));
    }
    if (name == QLatin1String("kern.hostname")) {
        return text(
            KRHostFile::readTrimmed(source_.path(QStringLiteral("/proc/sys/kernel/hostname"))));
    }
    return std::nullopt;
}
