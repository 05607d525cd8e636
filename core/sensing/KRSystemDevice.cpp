/*
 * Gathers a description of the running Mac from sysctl values, system reports, the processor
 * registry, PCI devices, the power supply and the boot disk. The public accessors such as
 * cpuInfo() pass a builder to lazy(), which keeps the built part under that part's own mutex; the
 * get...() methods do the reading and compute afresh when called directly. The graphics and
 * battery builders call cpuInfo(), because the processor family decides which source or figure
 * they use, so their locks are taken before the processor's and never the other way round. Host
 * name and boot date are read once in the constructor, and the uptime text is worked out from that
 * date at each call.
 */
#include "core/sensing/KRSystemDevice.h"

#include "core/data/KRDataManager.h"
#include "core/data/KRSettingsDataStore.h"
#include "core/data/KRStringExtension.h"
#include "core/data/KRUtils.h"
#include "core/sensing/KRSystemUtils.h"
#include "platform/host/KRBootDisk.h"
#include "platform/host/KROSRelease.h"
#include "platform/host/KRPCIDevices.h"
#include "platform/host/KRPowerSupply.h"
#include "platform/host/KRProcessorRegistry.h"
#include "platform/host/KRSystemReport.h"
#include "platform/process/KRSharedInstance.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QSysInfo>
#include <QtCore/QThread>
#include <QtCore/QVariant>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/time.h>

namespace {

// Builds a part once under its own lock; a part may read other parts while it is built.
template <typename T, typename Make>
std::shared_ptr<const T> lazy(std::mutex& mutex, std::shared_ptr<const T>& value, bool& computed,
                              bool keepNull, Make make) {
    // The lock is held while make() runs, so a second caller waits for the first result instead of
    // building its own. The mutex is not recursive: a builder that asks for its own part, or two
    // builders that ask for each other's, would deadlock.
    std::lock_guard lock(mutex);
    // A null result counts as final only with keepNull; otherwise the next call runs make() again.
    if (computed && (value || keepNull)) {
        return value;
    }
    value = make();
    // Set only after make() has returned, so a builder that throws leaves the part unbuilt and the
    // next caller tries again.
    computed = true;
    return value;
}

// Turns an empty optional into a null pointer, the form in which lazy() recognises a part that
// could not be built.
template <typename T> std::shared_ptr<const T> share(std::optional<T> value) {
    return value ? std::make_shared<const T>(std::move(*value)) : nullptr;
}

// Takes the first entry of the array stored under dataType in a JSON report. A missing report, a
// missing key or an empty array all give an empty map, so callers can look up fields without
// checks and get empty strings.
QVariantMap firstItem(const std::optional<QByteArray>& report, const char* dataType) {
    if (!report) {
        return {};
    }
    const QVariantList items = KRUtils::jsonFromString(QString::fromUtf8(*report))
                                   .toMap()
                                   .value(QLatin1String(dataType))
                                   .toList();
    return items.isEmpty() ? QVariantMap() : items.first().toMap();
}

// One language's row for uptimeText(). In each pair index 0 is the form for exactly 1 and index 1
// the form for every other number, zero included; languages without a plural repeat the word.
struct UnitWords {
    const char* code;
    const char* day[2];
    const char* hour[2];
    const char* minute[2];
    // Languages that write the number and its unit as one word and the units without commas.
    bool compact;
};

// Full unit names (singular, plural) of the program's languages.
const UnitWords kUnitWords[] = {
    {"en", {"day", "days"}, {"hour", "hours"}, {"minute", "minutes"}, false},
    {"fr", {"jour", "jours"}, {"heure", "heures"}, {"minute", "minutes"}, false},
    {"de", {"Tag", "Tage"}, {"Stunde", "Stunden"}, {"Minute", "Minuten"}, false},
    {"it", {"giorno", "giorni"}, {"ora", "ore"}, {"minuto", "minuti"}, false},
    {"es", {"día", "días"}, {"hora", "horas"}, {"minuto", "minutos"}, false},
    {"pt_PT", {"dia", "dias"}, {"hora", "horas"}, {"minuto", "minutos"}, false},
    {"tr", {"gün", "gün"}, {"saat", "saat"}, {"dakika", "dakika"}, false},
    {"vi", {"ngày", "ngày"}, {"giờ", "giờ"}, {"phút", "phút"}, false},
    {"zh_CN", {"天", "天"}, {"小时", "小时"}, {"分钟", "分钟"}, true},
    {"zh_TW", {"天", "天"}, {"小時", "小時"}, {"分鐘", "分鐘"}, true},
    {"ja", {"日", "日"}, {"時間", "時間"}, {"分", "分"}, true},
    {"ko", {"일", "일"}, {"시간", "시간"}, {"분", "분"}, true},
};

// Strips trademark marks and filler words, then condenses the gaps they leave: "Intel(R) Core(TM)
// i7-9750H CPU @ 2.60GHz" becomes "Intel Core i7-9750H 2.60GHz". An empty result becomes
// "Unknown", which getCPUPlatformFromBrand() maps to 0.
QString cleanBrand(QString brand) {
    brand.remove(QStringLiteral("(TM)"), Qt::CaseInsensitive);
    brand.remove(QStringLiteral("(R)"));
    brand.remove(QStringLiteral("CPU"));
    brand.remove(QStringLiteral("@"));
    brand = KRStringExtension::condenseWhitespace(brand);
    return brand.isEmpty() ? QStringLiteral("Unknown") : brand;
}

// The system's memory style: binary multiples under decimal names ("16 GB").
QString memoryText(std::int64_t bytes) {
    static const char* const units[] = {"bytes", "KB", "MB", "GB", "TB"};
    double value = static_cast<double>(bytes);
    int unit = 0;
    // Divides by 1024 until the value drops below it or TB is reached: 17179869184 takes three
    // steps to 16 and "GB". The bound on unit keeps the index inside the table, so larger sizes
    // stay in TB.
    while (value >= 1024 && unit < 4) {
        value /= 1024;
        ++unit;
    }
    // Whole numbers are shown without decimals and others with one: 17179869184 gives "16 GB",
    // 1610612736 gives "1.5 GB".
    const bool whole = value == static_cast<double>(static_cast<std::int64_t>(value));
    return QStringLiteral("%1 %2").arg(whole ? QString::number(static_cast<std::int64_t>(value))
                                             : QString::number(value, 'f', 1),
                                       QLatin1String(units[unit]));
}

} // namespace

KRSystemDevice& KRSystemDevice::device() {
    // Initialisation of a function-local static is thread-safe in C++, so concurrent first callers
    // share one holder.
    static KRSharedInstance<KRSystemDevice> shared(
        [] { return std::make_shared<KRSystemDevice>(KRHostSource::current()); });
    return *shared.get();
}

// The source is copied into source_ before it is moved into sysctl_. Members are initialised in
// the order of their declaration, so source_ has to stay declared ahead of sysctl_, or it would be
// copied from a moved-from object.
KRSystemDevice::KRSystemDevice(KRHostSource source) : source_(source), sysctl_(std::move(source)) {
    hostName_ = KRSystemUtils::sysctlNSStringForKey(QStringLiteral("kern.hostname"), sysctl_);
    if (hostName_.isEmpty()) {
        hostName_ = QSysInfo::machineHostName();
    }
    const auto boot = sysctl_.value(QStringLiteral("kern.boottime"));
    // Saved at once, before another call can change errno. A value that was read but has the wrong
    // size sets no errno, so EINVAL stands for that case.
    const int error = boot ? EINVAL : errno;
    if (boot && boot->size() == sizeof(timeval)) {
        timeval value{};
        // Copied instead of cast, since the byte array promises no alignment for a timeval.
        std::memcpy(&value, boot->constData(), sizeof value);
        // Seconds are widened to 64 bits before the multiplication, and microseconds are cut to
        // milliseconds: 1700000000 s and 250000 µs give 1700000000250.
        bootDate_ = QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(value.tv_sec) * 1000 +
                                                   value.tv_usec / 1000);
    } else {
        qWarning("Error getting boot time: %s", std::strerror(error));
    }
}

// The builder returns a value that is wrapped in a new object, so this pointer is never null and
// the first result stays for the life of the device.
std::shared_ptr<const KRDeviceModelInfo> KRSystemDevice::modelInfo() {
    return lazy(model_.mutex, model_.value, model_.computed, false,
                [this] { return std::make_shared<const KRDeviceModelInfo>(getModelInfo()); });
}

std::shared_ptr<const KROSInfo> KRSystemDevice::osInfo() {
    return lazy(os_.mutex, os_.value, os_.computed, false,
                [this] { return std::make_shared<const KROSInfo>(getOSInfo()); });
}

std::shared_ptr<const KRCPUInfo> KRSystemDevice::cpuInfo() {
    return lazy(cpu_.mutex, cpu_.value, cpu_.computed, false,
                [this] { return std::make_shared<const KRCPUInfo>(getCPUInfo()); });
}

// Passes keepNull as true, so a failed listing is not repeated. A null pointer means the listing
// failed, while an empty list means it worked and found nothing.
std::shared_ptr<const KRSystemDevice::GPUList> KRSystemDevice::gpuInfos() {
    return lazy(gpu_.mutex, gpu_.value, gpu_.computed, true,
                [this] { return share(getGPUInfo()); });
}

std::shared_ptr<const KRMemoryInfo> KRSystemDevice::memoryInfo() {
    return lazy(memory_.mutex, memory_.value, memory_.computed, false,
                [this] { return std::make_shared<const KRMemoryInfo>(getMemoryInfo()); });
}

// Passes keepNull as false: while there is no usable disk each call looks again, and the first
// disk found is then kept.
std::shared_ptr<const KRDiskInfo> KRSystemDevice::diskInfo() {
    return lazy(disk_.mutex, disk_.value, disk_.computed, false,
                [this] { return share(getDiskInfo()); });
}

// A machine without a battery yields a default-constructed description, not null, and that is kept
// like any other result.
std::shared_ptr<const KRBatteryInfo> KRSystemDevice::batteryInfo() {
    return lazy(battery_.mutex, battery_.value, battery_.computed, false,
                [this] { return std::make_shared<const KRBatteryInfo>(getBatteryInfo()); });
}

// Combines two sources: the built-in table gives name, year and family for a known identifier, and
// the hardware report gives the model number and serial. The report is therefore requested even
// when the identifier is in the table.
KRDeviceModelInfo KRSystemDevice::getModelInfo() const {
    const QString modelId =
        KRSystemUtils::sysctlNSStringForKey(QStringLiteral("hw.model"), sysctl_);
    const QHash<QString, KRDeviceModelInfo> table = defaultModelDict();

    const QVariantMap hardware = firstItem(
        KRSystemReport(source_).report(QStringLiteral("SPHardwareDataType")), "SPHardwareDataType");
    const QString machineName = hardware.value(QStringLiteral("machine_name")).toString();
    const QString chipType = hardware.value(QStringLiteral("chip_type")).toString();
    QString fallbackName;
    std::int64_t fallbackYear = 0;
    // The fallback name needs both fields: "MacBook Pro" and "Apple M3" become "MacBook Pro (M3)",
    // the style of the table's own names. If either is missing, the name stays empty and the year
    // 0.
    if (!machineName.isEmpty() && !chipType.isEmpty()) {
        fallbackName =
            QStringLiteral("%1 (%2)").arg(QString(machineName).remove(QStringLiteral("Apple ")),
                                          QString(chipType).remove(QStringLiteral("Apple ")));
        // The report fields used here hold no model year, so an unlisted machine is given the
        // current one.
        fallbackYear = QDate::currentDate().year();
    }

    KRDeviceModelInfo info;
    const auto row = table.constFind(modelId);
    if (row != table.constEnd()) {
        info = *row;
    } else {
        // Order matters, because the first match wins: "MacBook" is also the start of "MacBookPro"
        // and "MacBookAir" and has to come after them.
        static const std::pair<const char*, KRDeviceFamily> prefixes[] = {
            {"MacBookPro", KRDeviceFamilyMacBookPro}, {"MacBookAir", KRDeviceFamilyMacBookAir},
            {"MacBook", KRDeviceFamilyMacBook},       {"iMac", KRDeviceFamilyIMac},
            {"Macmini", KRDeviceFamilyMacMini},       {"MacPro", KRDeviceFamilyMacPro},
            {"Xserve", KRDeviceFamilyXserve},
        };
        // Identifiers of the form "Mac15,3" match none of the prefixes and keep this value. They
        // carry no family in their text, so such a model needs a row in the table to get one.
        KRDeviceFamily family = KRDeviceFamilyUnknown;
        for (const auto& [prefix, candidate] : prefixes) {
            if (modelId.startsWith(QLatin1String(prefix))) {
                family = candidate;
                break;
            }
        }
        info = KRDeviceModelInfo::objectWithName(fallbackName, fallbackYear, family);
    }
    // Set after the row or fallback has been assigned to info, since that assignment replaces the
    // whole object.
    info.modelId = modelId;
    info.modelNumber = hardware.value(QStringLiteral("model_number")).toString();
    info.serial = hardware.value(QStringLiteral("serial_number")).toString();
    // Screens are asked on the main thread only, and only where the process has them.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) &&
        QThread::currentThread() == QCoreApplication::instance()->thread()) {
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            // Qt gives screen geometry in device-independent pixels, so a high-density display
            // reports its scaled size, not its physical pixel count.
            info.displayResolution = screen->geometry().size().toSizeF();
        }
    }
    const double byteOrder =
        KRSystemUtils::sysctlDoubleForKey(QStringLiteral("hw.byteorder"), sysctl_);
    // hw.byteorder reads 1234 on little-endian machines (0 here) and 4321 on big-endian ones (1);
    // anything else, including a failed read, becomes 2.
    info.endianness = byteOrder == 1234 ? 0 : (byteOrder == 4321 ? 1 : 2);
    return info;
}

// Version and build come from the kernel's sysctl values, while the system's names come from
// KROSRelease. The version is thus the Darwin kernel's number, not the macOS product version.
KROSInfo KRSystemDevice::getOSInfo() const {
    KROSInfo info;
    const QString release =
        KRSystemUtils::sysctlNSStringForKey(QStringLiteral("kern.osrelease"), sysctl_);
    info.kernelRelease = release;
    const KROSRelease::Identification system = KROSRelease(source_).identification();
    info.systemName = system.name;
    info.prettyName = system.prettyName;
    // Minor and patch are optional and anything after them is ignored. A group that did not take
    // part converts to 0, so "22.6.0" gives 22, 6, 0 and "23" gives 23, 0, 0. A release that does
    // not start with a digit leaves the version at its default.
    const QRegularExpressionMatch numbers =
        QRegularExpression(QStringLiteral("^(\\d+)(?:\\.(\\d+))?(?:\\.(\\d+))?")).match(release);
    if (numbers.hasMatch()) {
        info.version = {numbers.captured(1).toLongLong(), numbers.captured(2).toLongLong(),
                        numbers.captured(3).toLongLong()};
    }
    QString build = KRSystemUtils::sysctlNSStringForKey(QStringLiteral("kern.osversion"), sysctl_);
    // Parentheses are removed because the text is split at "(" below; one inside the build would
    // cut it short.
    build.remove(QLatin1Char('(')).remove(QLatin1Char(')'));
    const QString versionString = build.isEmpty()
                                      ? QStringLiteral("Version %1").arg(release)
                                      : QStringLiteral("Version %1 (Build %2)").arg(release, build);
    // For release "22.6.0" and build "22G120" the second piece is "Build 22G120)", which is
    // trimmed to "22G120". Without a build there is no parenthesis and only one piece, so the
    // result is "Unknown".
    const QStringList pieces = versionString.split(QLatin1Char('('));
    info.build =
        pieces.size() >= 2
            ? QString(pieces.at(1)).remove(QStringLiteral("Build ")).remove(QLatin1Char(')'))
            : QStringLiteral("Unknown");
    return info;
}

QString KRSystemDevice::getCPUBrand() const {
    return cleanBrand(
        KRSystemUtils::sysctlNSStringForKey(QStringLiteral("machdep.cpu.brand_string"), sysctl_));
}

// An empty answer is reported as "GenuineIntel", so the vendor cannot be used to tell processor
// families apart; getCPUPlatformFromBrand() does that from the brand.
QString KRSystemDevice::getCPUVendor() const {
    const QString vendor =
        KRSystemUtils::sysctlNSStringForKey(QStringLiteral("machdep.cpu.vendor"), sysctl_);
    return vendor.isEmpty() ? QStringLiteral("GenuineIntel") : vendor;
}

std::uint64_t KRSystemDevice::getCPUCount() const {
    const double packages =
        KRSystemUtils::sysctlDoubleForKey(QStringLiteral("hw.packages"), sysctl_);
    // Anything below 1, such as a failed read that gives 0, counts as one package.
    return packages >= 1 ? static_cast<std::uint64_t>(packages) : 1;
}

std::uint64_t KRSystemDevice::getCPUCoreCount() const {
    const double count =
        KRSystemUtils::sysctlDoubleForKey(QStringLiteral("machdep.cpu.core_count"), sysctl_);
    // The test also guards the conversion: casting a negative double to an unsigned type is
    // undefined.
    return count > 0 ? static_cast<std::uint64_t>(count) : 0;
}

std::uint64_t KRSystemDevice::getCPUThreadCount() const {
    const double count =
        KRSystemUtils::sysctlDoubleForKey(QStringLiteral("machdep.cpu.thread_count"), sysctl_);
    return count > 0 ? static_cast<std::uint64_t>(count) : 0;
}

// Hertz to gigahertz: 2600000000 becomes 2.6.
double KRSystemDevice::getCPUFrequency() const {
    return KRSystemUtils::sysctlDoubleForKey(QStringLiteral("hw.cpufrequency"), sysctl_) / 1e9;
}

// Bytes to binary megabytes: 262144 becomes 0.25. getL3Cache() uses the same divisor.
double KRSystemDevice::getL2Cache() const {
    return KRSystemUtils::sysctlDoubleForKey(QStringLiteral("hw.l2cachesize"), sysctl_) / 1048576.0;
}

double KRSystemDevice::getL3Cache() const {
    return KRSystemUtils::sysctlDoubleForKey(QStringLiteral("hw.l3cachesize"), sysctl_) / 1048576.0;
}

// The kernel's numeric CPU type, passed on without translation.
std::int64_t KRSystemDevice::getCPUArchitecture() const {
    return static_cast<std::int64_t>(
        KRSystemUtils::sysctlDoubleForKey(QStringLiteral("hw.cputype"), sysctl_));
}

// Each family has a bit of its own, so a set of families can be held in one number and tested with
// a mask: Intel is 1, the M1 variants are 2 to 16 and the M2 variants 32 to 256. A brand that
// matches none gives 0.
std::uint64_t KRSystemDevice::getCPUPlatformFromBrand(const QString& brand) {
    const QString text = brand.toLower();
    const auto has = [&text](const char* part) { return text.contains(QLatin1String(part)); };
    // Tested first, so an Intel model name that happens to contain "m1" or "m2" is still Intel.
    if (has("intel")) {
        return 1;
    }
    if (has("m1")) {
        // The plain chip is what remains when no variant word is found: "Apple M1 Max" gives 8,
        // "Apple M1" gives 2.
        return has("pro") ? 4 : has("max") ? 8 : has("ultra") ? 16 : 2;
    }
    if (has("m2")) {
        return has("pro") ? 64 : has("max") ? 128 : has("ultra") ? 256 : 32;
    }
    return 0;
}

// Walks the registry nodes once. Nodes named "cpu" plus a digit each describe one core, and the
// node "cpus" holds the totals; the digit in the pattern keeps the two apart. Without a "cpus"
// node both totals stay empty, which getCPUInfo() turns into 0.
KRSystemDevice::CoresInfo KRSystemDevice::getCPUCoresInfo() const {
    static const QRegularExpression corePattern(QStringLiteral("^cpu\\d"));
    // Reads up to four bytes in the machine's byte order. Shorter data leaves the remaining bytes
    // zero, and empty data gives 0.
    const auto first32 = [](const QByteArray& data) {
        std::uint32_t value = 0;
        std::memcpy(&value, data.constData(), std::min<std::size_t>(data.size(), sizeof value));
        return value;
    };
    CoresInfo info;
    for (const auto& node : KRProcessorRegistry(source_).clusterChildren()) {
        if (corePattern.match(node.name).hasMatch()) {
            // The property is raw bytes that may end in a NUL; qstrnlen stops at the NUL or at the
            // end of the array, so an unterminated value is not read past its end.
            const QString cluster = KRStringExtension::trimWhitespace(
                QString::fromUtf8(node.clusterType.constData(),
                                  qstrnlen(node.clusterType.constData(), node.clusterType.size())));
            const KRCPUCoreType type = cluster.contains(QLatin1Char('E')) ? KRCPUCoreTypeEfficiency
                                       : cluster.contains(QLatin1Char('P'))
                                           ? KRCPUCoreTypePerformance
                                           : KRCPUCoreTypeUnknown;
            info.coreList.push_back(
                {static_cast<std::int64_t>(first32(node.cpuId)), node.name, type});
        } else if (node.name == QLatin1String("cpus")) {
            info.eCores = first32(node.eCoreCount);
            info.pCores = first32(node.pCoreCount);
        }
    }
    return info;
}

// More logical than physical processors means that cores run several threads, as with 6 and 12. If
// both reads fail, both are 0 and the answer is false.
bool KRSystemDevice::hasHyperthreadingCores() const {
    return sysctlByName(QStringLiteral("hw.physicalcpu")) !=
           sysctlByName(QStringLiteral("hw.logicalcpu"));
}

// Reads an integer of up to eight bytes. The result starts at zero so that a four-byte value fills
// only part of it, which on a little-endian machine leaves the number unchanged; negative
// four-byte values are not sign-extended. Failure also gives 0, so callers cannot tell it from a
// real zero.
std::int64_t KRSystemDevice::sysctlByName(const QString& name) const {
    const auto value = sysctl_.value(name);
    if (!value) {
        qWarning("Error during sysctlbyname: %s", std::strerror(errno));
        return 0;
    }
    std::int64_t result = 0;
    std::memcpy(&result, value->constData(), std::min<std::size_t>(value->size(), sizeof result));
    return result;
}

KRCPUInfo KRSystemDevice::getCPUInfo() const {
    KRCPUInfo info;
    info.brand = getCPUBrand();
    // Worked out from the cleaned brand, so the brand has to be set first.
    info.platform = getCPUPlatformFromBrand(info.brand);
    info.coreCount = getCPUCoreCount();
    info.threadCount = getCPUThreadCount();
    info.hasHyperthreadingCores = hasHyperthreadingCores();
    CoresInfo cores = getCPUCoresInfo();
    info.coreList = std::move(cores.coreList);
    info.eCoreCount = cores.eCores.value_or(0);
    info.pCoreCount = cores.pCores.value_or(0);
    // Either total is enough; a machine whose registry gives no totals counts as having one kind
    // of core.
    info.hasEPCores = info.eCoreCount > 0 || info.pCoreCount > 0;
    info.vendor = getCPUVendor();
    info.cpuCount = getCPUCount();
    info.frequency = getCPUFrequency();
    info.l2Cache = getL2Cache();
    info.l3Cache = getL3Cache();
    info.architecture = getCPUArchitecture();
    return info;
}

// The first name found wins, so "AMD Radeon Pro 5500M" gives "AMD", and "Radeon" is returned only
// when "AMD" is absent. No match gives a null string, which isDedicatedFrom() relies on.
QString KRSystemDevice::shortModelNameFrom(const QString& model) {
    for (const char* name : {"NVIDIA", "AMD", "Radeon"}) {
        if (model.contains(QLatin1String(name))) {
            return QLatin1String(name);
        }
    }
    return {};
}

bool KRSystemDevice::isDedicatedFrom(const QString& model) {
    return !shortModelNameFrom(model).isNull();
}

// Not const, because it goes through the cached cpuInfo() and may build that part while the
// graphics lock is held. getCPUInfo() must therefore never ask for the graphics processors.
std::optional<KRSystemDevice::GPUList> KRSystemDevice::getGPUInfo() {
    const std::uint64_t platform = cpuInfo()->platform;
    GPUList list;
    // Intel and unrecognised processors are listed from PCI; the recognised Apple chips take the
    // path through the displays report below.
    if (platform == 0 || platform == 1) {
        const auto displays = KRPCIDevices(source_).displays();
        if (!displays) {
            return std::nullopt;
        }
        for (const auto& display : *displays) {
            // A display device without a model name cannot be shown or classified, so it is left
            // out of the list.
            if (display.model.isEmpty()) {
                continue;
            }
            KRGPUInfo gpu;
            gpu.modelName = display.model;
            gpu.isDedicated = isDedicatedFrom(display.model);
            gpu.shortModelName = shortModelNameFrom(display.model);
            list.push_back(std::move(gpu));
        }
        return list;
    }
    const auto report = KRSystemReport(source_).report(QStringLiteral("SPDisplaysDataType"));
    if (!report) {
        return std::nullopt;
    }
    const QVariant items = KRUtils::jsonFromString(QString::fromUtf8(*report))
                               .toMap()
                               .value(QStringLiteral("SPDisplaysDataType"));
    // toList() would give an empty list for a missing key as well. The type check keeps "no such
    // section", which is a failure, apart from a section with no entries.
    if (items.typeId() != QMetaType::QVariantList) {
        return std::nullopt;
    }
    for (const QVariant& item : items.toList()) {
        const QVariantMap map = item.toMap();
        KRGPUInfo gpu;
        gpu.modelName = map.value(QStringLiteral("sppci_model")).toString();
        // On this path the short name is the full model name, and isDedicated keeps its default.
        gpu.shortModelName = gpu.modelName;
        gpu.vendor = map.value(QStringLiteral("spdisplays_vendor")).toString();
        gpu.cores = map.value(QStringLiteral("sppci_cores")).toLongLong();
        // The shared-memory entry is preferred when present; otherwise the plain one is used, and
        // a report with neither gives an empty text.
        gpu.vram = map.contains(QStringLiteral("spdisplays_vram_shared"))
                       ? map.value(QStringLiteral("spdisplays_vram_shared")).toString()
                       : map.value(QStringLiteral("spdisplays_vram")).toString();
        list.push_back(std::move(gpu));
    }
    return list;
}

KRBatteryInfo KRSystemDevice::getBatteryInfo() {
    KRBatteryInfo info;
    const auto battery = KRPowerSupply(source_).battery();
    if (!battery) {
        return info;
    }
    info.cycleCount = battery->cycleCount;
    // Only Intel takes maxCapacity; every other family, the unrecognised 0 included, takes the raw
    // figure.
    info.maxCapacity = cpuInfo()->platform == 1 ? battery->maxCapacity : battery->rawMaxCapacity;
    info.designedCapacity = battery->designCapacity;
    return info;
}

std::optional<KRDiskInfo> KRSystemDevice::getDiskInfo() const {
    const KRBootDisk disks(source_);
    const auto device = disks.rootVolumeDevice();
    if (!device) {
        qWarning("empty disk after fetching list");
        return std::nullopt;
    }
    const auto description = disks.describe(*device);
    // A removable boot disk is treated like no disk at all, so diskInfo() stays null and looks
    // again at the next call.
    if (!description || description->removable) {
        return std::nullopt;
    }
    KRDiskInfo info;
    // Replaces a null name by an empty one, so isNull() is false for the name of any disk that was
    // found.
    info.name = description->mediaName.isNull() ? QStringLiteral("") : description->mediaName;
    info.model = KRStringExtension::trimWhitespace(description->deviceModel);
    info.size = description->size;
    return info;
}

KRMemoryInfo KRSystemDevice::getMemoryInfo() const {
    std::int64_t bytes = 0;
    const auto value = sysctl_.value(QStringLiteral("hw.memsize"));
    // Only an eight-byte value is accepted. Otherwise bytes stays 0 and the text reads "0 bytes".
    if (value && value->size() == sizeof bytes) {
        std::memcpy(&bytes, value->constData(), sizeof bytes);
    } else {
        std::fputs("getting page size\n", stderr);
    }
    return {memoryText(bytes)};
}

QString KRSystemDevice::getUptimeValue() const {
    if (!bootDate_.isValid()) {
        return {};
    }
    // The language chosen in the program. The locale code only reads the store's cache, so the
    // stored choice is read first: a process that has looked up no text yet still follows it.
    QString code;
    if (const auto& settings = KRDataManager::shared().settingsDataStore()) {
        settings->currentLanguage();
        code = settings->currentLocaleCode();
    }
    if (code.isEmpty()) {
        code = QStringLiteral("en");
    }
    // This is a wall-clock difference, so a clock set to before the boot date makes it negative,
    // which uptimeText() shows as "--".
    return uptimeText(bootDate_.secsTo(QDateTime::currentDateTime()), code);
}

// Splits whole minutes into days, hours and minutes and joins the non-zero parts. 266700 seconds
// are 4445 minutes, or 3 days, 2 hours and 5 minutes; in Japanese the same span reads "3日 2時間 5分".
QString KRSystemDevice::uptimeText(std::int64_t seconds, const QString& localeCode) {
    if (seconds < 0) {
        return QStringLiteral("--");
    }
    // English is the starting choice and stays when no code matches exactly.
    const UnitWords* words = &kUnitWords[0];
    for (const UnitWords& candidate : kUnitWords) {
        if (localeCode == QLatin1String(candidate.code)) {
            words = &candidate;
        }
    }
    const std::int64_t minutes = seconds / 60;
    const std::int64_t values[3] = {minutes / 1440, minutes % 1440 / 60, minutes % 60};
    const char* const* names[3] = {words->day, words->hour, words->minute};
    QStringList parts;
    for (int i = 0; i < 3; ++i) {
        // Zero parts are skipped, except the minutes when nothing precedes them: 86400 seconds
        // give "1 day", while 30 seconds give "0 minutes" and not an empty text.
        if (values[i] == 0 && !(i == 2 && parts.isEmpty())) {
            continue;
        }
        // The table holds UTF-8, and a Latin-1 conversion would garble words such as "día" or
        // "小时".
        const QString unit = QString::fromUtf8(names[i][values[i] == 1 ? 0 : 1]);
        parts << (words->compact ? QString::number(values[i]) + unit
                                 : QString::number(values[i]) + QLatin1Char(' ') + unit);
    }
    return parts.join(words->compact ? QStringLiteral(" ") : QStringLiteral(", "));
}

// Builds a new table on every call. The keys must equal the hw.model text exactly, comma included,
// because getModelInfo() looks them up without normalising.
QHash<QString, KRDeviceModelInfo> KRSystemDevice::defaultModelDict() {
    struct Row {
        const char* identifier;
        const char* name;
        std::int64_t year;
        KRDeviceFamily family;
    };
    static const Row rows[] = {
        {"Macmini6,1", "Mac mini", 2012, KRDeviceFamilyMacMini},
        {"Macmini6,2", "Mac mini", 2012, KRDeviceFamilyMacMini},
        {"Macmini7,1", "Mac mini", 2014, KRDeviceFamilyMacMini},
        {"Macmini8,1", "Mac mini", 2018, KRDeviceFamilyMacMini},
        {"Macmini9,1", "Mac mini (M1)", 2020, KRDeviceFamilyMacMini},
        {"Mac13,1", "Mac Studio (M1 Max)", 2022, KRDeviceFamilyMacStudio},
        {"Mac13,2", "Mac Studio (M1 Ultra)", 2022, KRDeviceFamilyMacStudio},
        {"MacPro5,1", "Mac Pro", 2010, KRDeviceFamilyMacPro},
        {"MacPro6,1", "Mac Pro", 2016, KRDeviceFamilyMacPro},
        {"MacPro7,1", "Mac Pro", 2019, KRDeviceFamilyMacPro},
        {"iMac12,1", "iMac 27-inch", 2011, KRDeviceFamilyIMac},
        {"iMac13,1", "iMac 21.5-inch", 2012, KRDeviceFamilyIMac},
        {"iMac13,2", "iMac 27-inch", 2012, KRDeviceFamilyIMac},
        {"iMac14,2", "iMac 27-inch", 2013, KRDeviceFamilyIMac},
        {"iMac15,1", "iMac 27-inch", 2014, KRDeviceFamilyIMac},
        {"iMac17,1", "iMac 27-inch", 2015, KRDeviceFamilyIMac},
        {"iMac18,1", "iMac 21.5-inch", 2017, KRDeviceFamilyIMac},
        {"iMac18,2", "iMac 21.5-inch", 2017, KRDeviceFamilyIMac},
        {"iMac18,3", "iMac 27-inch", 2017, KRDeviceFamilyIMac},
        {"iMac19,1", "iMac 27-inch", 2019, KRDeviceFamilyIMac},
        {"iMac20,1", "iMac 27-inch", 2020, KRDeviceFamilyIMac},
        {"iMac20,2", "iMac 27-inch", 2020, KRDeviceFamilyIMac},
        {"iMac21,1", "iMac 24-inch (M1)", 2021, KRDeviceFamilyIMac},
        {"iMac21,2", "iMac 24-inch (M1)", 2021, KRDeviceFamilyIMac},
        {"iMacPro1,1", "iMac Pro", 2017, KRDeviceFamilyIMacPro},
        {"MacBook8,1", "MacBook", 2015, KRDeviceFamilyMacBook},
        {"MacBook9,1", "MacBook", 2016, KRDeviceFamilyMacBook},
        {"MacBook10,1", "MacBook", 2017, KRDeviceFamilyMacBook},
        {"MacBookAir5,1", "MacBook Air 11-inch", 2012, KRDeviceFamilyMacBookAir},
        {"MacBookAir5,2", "MacBook Air 13-inch", 2012, KRDeviceFamilyMacBookAir},
        {"MacBookAir6,1", "MacBook Air 11-inch", 2014, KRDeviceFamilyMacBookAir},
        {"MacBookAir6,2", "MacBook Air 13-inch", 2014, KRDeviceFamilyMacBookAir},
        {"MacBookAir7,1", "MacBook Air 11-inch", 2015, KRDeviceFamilyMacBookAir},
        {"MacBookAir7,2", "MacBook Air 13-inch", 2015, KRDeviceFamilyMacBookAir},
        {"MacBookAir8,1", "MacBook Air 13-inch", 2018, KRDeviceFamilyMacBookAir},
        {"MacBookAir8,2", "MacBook Air 13-inch", 2019, KRDeviceFamilyMacBookAir},
        {"MacBookAir9,1", "MacBook Air 13-inch", 2020, KRDeviceFamilyMacBookAir},
        {"MacBookAir10,1", "MacBook Air 13-inch (M1)", 2020, KRDeviceFamilyMacBookAir},
        {"Mac14,2", "MacBook Air 13-inch (M2)", 2022, KRDeviceFamilyMacBookAir},
        {"MacBookPro9,1", "MacBook Pro 15-inch", 2012, KRDeviceFamilyMacBookPro},
        {"MacBookPro9,2", "MacBook Pro 13-inch", 2012, KRDeviceFamilyMacBookPro},
        {"MacBookPro10,1", "MacBook Pro 15-inch", 2012, KRDeviceFamilyMacBookPro},
        {"MacBookPro10,2", "MacBook Pro 13-inch", 2012, KRDeviceFamilyMacBookPro},
        {"MacBookPro11,1", "MacBook Pro 13-inch", 2014, KRDeviceFamilyMacBookPro},
        {"MacBookPro11,2", "MacBook Pro 15-inch", 2014, KRDeviceFamilyMacBookPro},
        {"MacBookPro11,3", "MacBook Pro 15-inch", 2014, KRDeviceFamilyMacBookPro},
        {"MacBookPro11,4", "MacBook Pro 15-inch", 2015, KRDeviceFamilyMacBookPro},
        {"MacBookPro11,5", "MacBook Pro 15-inch", 2015, KRDeviceFamilyMacBookPro},
        {"MacBookPro12,1", "MacBook Pro 13-inch", 2015, KRDeviceFamilyMacBookPro},
        {"MacBookPro13,1", "MacBook Pro 13-inch", 2016, KRDeviceFamilyMacBookPro},
        {"MacBookPro13,2", "MacBook Pro 13-inch", 2016, KRDeviceFamilyMacBookPro},
        {"MacBookPro13,3", "MacBook Pro 15-inch", 2016, KRDeviceFamilyMacBookPro},
        {"MacBookPro14,1", "MacBook Pro 13-inch", 2017, KRDeviceFamilyMacBookPro},
        {"MacBookPro14,2", "MacBook Pro 13-inch", 2017, KRDeviceFamilyMacBookPro},
        {"MacBookPro14,3", "MacBook Pro 15-inch", 2017, KRDeviceFamilyMacBookPro},
        {"MacBookPro15,1", "MacBook Pro 15-inch", 2018, KRDeviceFamilyMacBookPro},
        {"MacBookPro15,2", "MacBook Pro 13-inch", 2019, KRDeviceFamilyMacBookPro},
        {"MacBookPro15,3", "MacBook Pro 15-inch", 2019, KRDeviceFamilyMacBookPro},
        {"MacBookPro15,4", "MacBook Pro 13-inch", 2019, KRDeviceFamilyMacBookPro},
        {"MacBookPro16,1", "MacBook Pro 16-inch", 2019, KRDeviceFamilyMacBookPro},
        {"MacBookPro16,2", "MacBook Pro 13-inch", 2019, KRDeviceFamilyMacBookPro},
        {"MacBookPro16,3", "MacBook Pro 13-inch", 2020, KRDeviceFamilyMacBookPro},
        {"MacBookPro17,1", "MacBook Pro 13-inch (M1)", 2020, KRDeviceFamilyMacBookPro},
        {"MacBookPro18,1", "MacBook Pro 16-inch (M1 Pro)", 2021, KRDeviceFamilyMacBookPro},
        {"MacBookPro18,2", "MacBook Pro 16-inch (M1 Max)", 2021, KRDeviceFamilyMacBookPro},
        {"MacBookPro18,3", "MacBook Pro 14-inch (M1 Pro)", 2021, KRDeviceFamilyMacBookPro},
        {"MacBookPro18,4", "MacBook Pro 14-inch (M1 Max)", 2021, KRDeviceFamilyMacBookPro},
        {"Mac14,7", "MacBook Pro 13-inch (M2)", 2022, KRDeviceFamilyMacBookPro},
        {"Mac14,5", "MacBook Pro 14-inch (M2 Max)", 2023, KRDeviceFamilyMacBookPro},
        {"Mac14,6", "MacBook Pro 16-inch (M2 Max)", 2023, KRDeviceFamilyMacBookPro},
        {"Mac14,9", "MacBook Pro 14-inch (M2 Pro)", 2023, KRDeviceFamilyMacBookPro},
        {"Mac14,10", "MacBook Pro 16-inch (M2 Pro)", 2023, KRDeviceFamilyMacBookPro},
    };
    QHash<QString, KRDeviceModelInfo> table;
    table.reserve(std::size(rows));
    for (const Row& row : rows) {
        // insert() replaces an existing entry, so if an identifier appeared twice the later row
        // would win.
        table.insert(
            QLatin1String(row.identifier),
            KRDeviceModelInfo::objectWithName(QLatin1String(row.name), row.year, row.family));
    }
    return table;
}
