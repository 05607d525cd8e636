/*
 * Checks how facts about a machine are read and turned into a description of its model, processor,
 * graphics, battery, disk, system and uptime. Most tests build a host source from a folder used as
 * the file system's root, a simulated identity or both, give it to a device and read the parts
 * back. Rules for battery health, system names and uptime text are tested on tables without a
 * device. The device keeps processor and graphics results once asked for, which the thread and
 * graphics checks rely on. The language test writes to shared settings and puts English back.
 */
#include "core/sensing/KRSystemDevice.h"

#include "core/data/KRDataManager.h"
#include "core/data/KRPrefData.h"
#include "core/data/KRSettingsDataStore.h"

#include <QtCore/QDate>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <set>
#include <thread>

namespace {

// The values in LinuxHostFacts, and the core counts and boot time other tests use, come from files
// in this folder; the two have to change together.
const QString kLinuxHost = QStringLiteral(KELVARA_SOURCE_DIR "/tests/sensing/fixtures/linux-host");

// With the default root no host file should be found, so the facts come from the identity alone.
// Passing a real root as well lets a test check that the identity wins over the host.
KRHostSource simulated(KRMachineIdentity identity,
                       const QString& root = QStringLiteral("/nonexistent")) {
    return KRHostSource(root, std::make_shared<const KRMachineIdentity>(std::move(identity)));
}

KRMachineIdentity identity(const QString& model, const QString& brand,
                           const QString& machineName = {}) {
    KRMachineIdentity id;
    id.modelId = model;
    id.cpuBrand = brand;
    id.machineName = machineName;
    return id;
}

struct ModelCase {
    const char* model;
    const char* brand;
    const char* machineName;
    const char* name; // nullptr: no name
    std::int64_t year;
    KRDeviceFamily family;
    bool t2;
    const char* icon;
};

// Covers three paths: a table hit; a name built for an unlisted Apple chip, where "MacBook Pro"
// and "Apple M3 Max" give "MacBook Pro (M3 Max)"; and no name at all. The family does not need a
// table hit: MacBookPro99,1 has none and is still a MacBook Pro, while Mac15,3 stays unknown.
TEST(KRSystemDeviceTests, ModelsFromTheTableOrBuiltFromTheHardwareReport) {
    const std::int64_t thisYear = QDate::currentDate().year();
    const ModelCase cases[] = {
        {"MacBookPro16,1", "Intel(R) Core(TM) i9-9880H CPU @ 2.30GHz", "MacBook Pro",
         "MacBook Pro 16-inch", 2019, KRDeviceFamilyMacBookPro, true, "ico_macbookpro"},
        {"MacBookPro18,3", "Apple M1 Pro", "MacBook Pro", "MacBook Pro 14-inch (M1 Pro)", 2021,
         KRDeviceFamilyMacBookPro, true, "ico_macbookpro_5thgen"},
        {"MacBookAir8,1", "Intel(R) Core(TM) i5-8210Y", "", "MacBook Air 13-inch", 2018,
         KRDeviceFamilyMacBookAir, true, "ico_macbookair"},
        {"MacBookAir7,2", "Intel(R) Core(TM) i5-5350U", "", "MacBook Air 13-inch", 2015,
         KRDeviceFamilyMacBookAir, false, "ico_macbookair"},
        {"MacPro7,1", "Intel(R) Xeon(R) W-3245 CPU @ 3.20GHz", "", "Mac Pro", 2019,
         KRDeviceFamilyMacPro, true, "ico_macpro_2019"},
        {"MacPro6,1", "Intel(R) Xeon(R) CPU E5-1650 v2", "", "Mac Pro", 2016, KRDeviceFamilyMacPro,
         false, "ico_macpro"},
        // Outside the table: a name from the report's machine and chip, this year, no family.
        {"Mac15,3", "Apple M3 Max", "MacBook Pro", "MacBook Pro (M3 Max)", thisYear,
         KRDeviceFamilyUnknown, true, "ico_macbook"},
        // Outside the table on Intel: the report names no chip, so nothing is built.
        {"MacBookPro99,1", "Intel(R) Core(TM) i7", "MacBook Pro", nullptr, 0,
         KRDeviceFamilyMacBookPro, false, "ico_macbookpro"},
        {"", "", "", nullptr, 0, KRDeviceFamilyUnknown, false, "ico_macbook"},
    };
    for (const ModelCase& c : cases) {
        SCOPED_TRACE(c.model);
        KRSystemDevice device(
            simulated(identity(QString::fromLatin1(c.model), QString::fromLatin1(c.brand),
                               QString::fromLatin1(c.machineName))));
        const auto model = device.modelInfo();
        EXPECT_EQ(model->modelId, QString::fromLatin1(c.model));
        if (c.name) {
            EXPECT_EQ(model->name, QString::fromUtf8(c.name));
        } else {
            // Null and not merely empty: isNull() is false for an empty string that was set.
            EXPECT_TRUE(model->name.isNull());
        }
        EXPECT_EQ(model->year, c.year);
        EXPECT_EQ(model->family, c.family);
        EXPECT_EQ(model->isT2ChipSupport(), c.t2);
        EXPECT_EQ(model->familyIcon(), QString::fromLatin1(c.icon));
    }
    EXPECT_EQ(KRSystemDevice::defaultModelDict().size(), 72);
}

// Cleaning drops "(R)", "CPU" and "@": "Intel(R) Xeon(R) W-3245 CPU @ 3.20GHz" becomes "Intel Xeon
// W-3245 3.20GHz". The recognised brands in the table each give a single bit as platform. Apple M3
// keeps its name but gets platform 0, and an empty brand becomes "Unknown".
TEST(KRSystemDeviceTests, BrandIsCleanedAndNamesThePlatform) {
    const std::pair<const char*, std::pair<const char*, std::uint64_t>> cases[] = {
        {"Intel(R) Xeon(R) W-3245 CPU @ 3.20GHz", {"Intel Xeon W-3245 3.20GHz", 1}},
        {"Apple M1", {"Apple M1", 2}},
        {"Apple M1 Pro", {"Apple M1 Pro", 4}},
        {"Apple M1 Max", {"Apple M1 Max", 8}},
        {"Apple M1 Ultra", {"Apple M1 Ultra", 16}},
        {"Apple M2", {"Apple M2", 32}},
        {"Apple M2 Max", {"Apple M2 Max", 128}},
        {"Apple M2 Ultra", {"Apple M2 Ultra", 256}},
        {"Apple M3", {"Apple M3", 0}},
        {"", {"Unknown", 0}},
    };
    for (const auto& [raw, expected] : cases) {
        SCOPED_TRACE(raw);
        // The model id is the same for Intel and Apple rows, so the platform can only come from
        // the brand.
        KRSystemDevice device(
            simulated(identity(QStringLiteral("Mac14,2"), QString::fromLatin1(raw))));
        EXPECT_EQ(device.cpuInfo()->brand, QString::fromLatin1(expected.first));
        EXPECT_EQ(device.cpuInfo()->platform, expected.second);
    }
}

// Health is the full capacity as a percentage of the design capacity: 4500 of 5000 is 90. 5200 of
// 5000 would be 104 and is capped at 100. A zero or negative capacity gives 0, and so does an
// absurdly large one, 2^40 against 1, which is rejected and not capped.
TEST(KRSystemDeviceTests, BatteryHealthOnlyFromSensibleCapacities) {
    const std::tuple<std::int64_t, std::int64_t, std::int64_t> cases[] = {
        {4500, 5000, 90}, {5200, 5000, 100}, {4500, 0, 0},
        {-10, 5000, 0},   {0, 5000, 0},      {std::int64_t(1) << 40, 1, 0},
    };
    for (const auto& [max, design, health] : cases) {
        SCOPED_TRACE(testing::Message() << max << "/" << design);
        EXPECT_EQ((KRBatteryInfo{0, max, design}.health()), health);
    }
}

// Under major version 10 the minor version picks the name; from 11 on the major version is enough,
// as 12.6 and 13.4 show. Versions outside the list, such as 16.0 or a Linux kernel's 6.1, are
// "Unknown".
TEST(KRSystemDeviceTests, OperatingSystemNamesByVersion) {
    const std::tuple<std::int64_t, std::int64_t, const char*> cases[] = {
        {10, 13, "High Sierra"}, {10, 14, "Mojave"},  {10, 15, "Catalina"}, {10, 16, "Unknown"},
        {11, 0, "Big Sur"},      {12, 6, "Monterey"}, {13, 4, "Ventura"},   {14, 1, "Sonoma"},
        {15, 0, "Sequoia"},      {16, 0, "Unknown"},  {6, 1, "Unknown"},
    };
    for (const auto& [major, minor, name] : cases) {
        KROSInfo info;
        info.version = {major, minor, 2};
        EXPECT_EQ(info.name(), QString::fromLatin1(name)) << major << "." << minor;
    }
}

TEST(KRSystemDeviceTests, LinuxHostFacts) {
    KRSystemDevice device{KRHostSource(kLinuxHost)};
    EXPECT_EQ(device.hostName(), QStringLiteral("kelvara-test"));
    EXPECT_EQ(device.bootDate().toSecsSinceEpoch(), 1700000000);

    const auto model = device.modelInfo();
    EXPECT_EQ(model->modelId, QStringLiteral("MacBookPro16,1"));
    EXPECT_EQ(model->name, QStringLiteral("MacBook Pro 16-inch"));

    const auto cpu = device.cpuInfo();
    EXPECT_EQ(cpu->brand, QStringLiteral("Intel Core i7-9750H 2.60GHz"));
    EXPECT_EQ(cpu->platform, 1u);
    EXPECT_EQ(cpu->coreCount, 2u);
    EXPECT_EQ(cpu->threadCount, 4u);
    EXPECT_EQ(cpu->cpuCount, 1u);
    EXPECT_TRUE(cpu->hasHyperthreadingCores);
    EXPECT_TRUE(cpu->coreList.empty());
    EXPECT_EQ(cpu->eCoreCount, 0u);
    EXPECT_EQ(cpu->pCoreCount, 0u);
    EXPECT_FALSE(cpu->hasEPCores);
    EXPECT_DOUBLE_EQ(cpu->l2Cache, 0.25);
    EXPECT_DOUBLE_EQ(cpu->l3Cache, 12);
    EXPECT_DOUBLE_EQ(cpu->frequency, 4.5);

    const auto gpus = device.gpuInfos();
    ASSERT_TRUE(gpus);
    ASSERT_EQ(gpus->size(), 2u);
    EXPECT_EQ(gpus->at(0).modelName, QStringLiteral("Intel CoffeeLake-H GT2 [UHD Graphics 630]"));
    EXPECT_FALSE(gpus->at(0).isDedicated);
    EXPECT_TRUE(gpus->at(0).shortModelName.isNull());
    EXPECT_TRUE(gpus->at(1).isDedicated);
    EXPECT_EQ(gpus->at(1).shortModelName, QStringLiteral("AMD"));

    const auto battery = device.batteryInfo();
    EXPECT_EQ(battery->cycleCount, 321);
    EXPECT_EQ(battery->maxCapacity, 4500);
    EXPECT_EQ(battery->designedCapacity, 5000);
    EXPECT_EQ(battery->health(), 90);

    const auto disk = device.diskInfo();
    ASSERT_TRUE(disk);
    EXPECT_EQ(disk->model, QStringLiteral("APPLE SSD AP1024N"));
    EXPECT_EQ(disk->displayName(), QStringLiteral("APPLE SSD AP1024N"));
    // Linux counts block devices in sectors of 512 bytes: 1000215216 of them are 512110190592
    // bytes. The LL suffix keeps the product from overflowing an int.
    EXPECT_EQ(disk->size, 1000215216LL * 512);

    EXPECT_EQ(device.memoryInfo()->physicalMemory, QStringLiteral("16 GB"));
    // The kernel release 6.1.0-18-amd64 is cut down to its numbers. Read as a version, 6.1 has no
    // macOS name, so name() gives "Unknown" and the distribution is named by systemName and
    // prettyName.
    EXPECT_EQ(device.osInfo()->versionString(), QStringLiteral("6.1.0"));
    EXPECT_EQ(device.osInfo()->name(), QStringLiteral("Unknown"));
    EXPECT_FALSE(device.osInfo()->build.isEmpty());
    EXPECT_EQ(device.osInfo()->systemName, QStringLiteral("Kelvara Test Linux"));
    EXPECT_EQ(device.osInfo()->prettyName, QStringLiteral("Kelvara Test Linux 3 (\"fixture\")"));
    EXPECT_EQ(device.osInfo()->kernelRelease, QStringLiteral("6.1.0-18-amd64"));
}

// An empty folder as root: most parts come back as objects with neutral values ("Unknown", 0, "0
// bytes"), while disk and graphics come back null, so callers have to check those two.
TEST(KRSystemDeviceTests, MachineWithoutFactsStillDescribesItself) {
    QTemporaryDir root;
    KRSystemDevice device{KRHostSource(root.path())};
    EXPECT_TRUE(device.modelInfo()->name.isNull());
    EXPECT_EQ(device.cpuInfo()->brand, QStringLiteral("Unknown"));
    EXPECT_EQ(device.cpuInfo()->coreCount, 0u);
    EXPECT_EQ(device.cpuInfo()->threadCount, 0u);
    EXPECT_FALSE(device.bootDate().isValid());
    EXPECT_TRUE(device.getUptimeValue().isNull());
    EXPECT_FALSE(device.diskInfo());
    EXPECT_EQ(device.batteryInfo()->health(), 0);
    EXPECT_EQ(device.memoryInfo()->physicalMemory, QStringLiteral("0 bytes"));
    EXPECT_EQ(device.osInfo()->prettyName, QStringLiteral("Linux"));
    EXPECT_TRUE(device.osInfo()->kernelRelease.isEmpty());

    // A failed graphics query is kept: a bus that appears later is not looked at again.
    EXPECT_FALSE(device.gpuInfos());
    // getGPUInfo() queries afresh and succeeds once the folder exists, even though it lists no
    // card; gpuInfos() goes on giving the failure it stored first.
    QDir(root.path()).mkpath(QStringLiteral("sys/bus/pci/devices"));
    EXPECT_TRUE(device.getGPUInfo());
    EXPECT_FALSE(device.gpuInfos());
}

// A static list behind a function, because a lambda used as a Qt message handler must convert to a
// plain function pointer and cannot capture a local one.
QStringList& loggedLines() {
    static QStringList lines;
    return lines;
}

// The two error lines name what went wrong: a missing source, or one that cannot be read.
TEST(KRSystemDeviceTests, ErrorLinesTellTheRealError) {
    QTemporaryDir missing;
    QTemporaryDir unreadable;
    // Folders where the process facts should be files: reading them fails.
    QDir(unreadable.path()).mkpath(QStringLiteral("proc/stat"));
    // A folder exists but cannot be read as a file, so the error is EISDIR and not ENOENT.
    QDir(unreadable.path()).mkpath(QStringLiteral("proc/cpuinfo"));
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& message) {
            loggedLines() << message;
        });
    for (const QTemporaryDir* root : {&missing, &unreadable}) {
        KRSystemDevice device{KRHostSource(root->path())};
        device.hasHyperthreadingCores();
    }
    // The handler is global to the process, so the former one is put back as soon as both devices
    // have run.
    qInstallMessageHandler(previous);
    const QString absent = QString::fromLocal8Bit(std::strerror(ENOENT));
    const QString folder = QString::fromLocal8Bit(std::strerror(EISDIR));
    EXPECT_TRUE(loggedLines().contains(QStringLiteral("Error getting boot time: ") + absent));
    EXPECT_TRUE(loggedLines().contains(QStringLiteral("Error during sysctlbyname: ") + absent));
    EXPECT_TRUE(loggedLines().contains(QStringLiteral("Error getting boot time: ") + folder))
        << loggedLines().join('\n').toStdString();
    EXPECT_TRUE(loggedLines().contains(QStringLiteral("Error during sysctlbyname: ") + folder));
}

TEST(KRSystemDeviceTests, TheSimulatedMacDescribesItself) {
    KRSystemDevice& device = KRSystemDevice::device();
    EXPECT_EQ(&device, &KRSystemDevice::device());
    EXPECT_EQ(device.modelInfo()->modelId, QStringLiteral("MacBookPro13,2"));
    EXPECT_EQ(device.modelInfo()->name, QStringLiteral("MacBook Pro 13-inch"));
    EXPECT_EQ(device.modelInfo()->serial, QStringLiteral("C02SIM13201"));
    EXPECT_EQ(device.cpuInfo()->brand, QStringLiteral("Intel Core i5-6267U 2.90GHz"));
    EXPECT_EQ(device.cpuInfo()->platform, 1u);
    EXPECT_TRUE(device.cpuInfo()->coreList.empty());
    // Its own two cores of two threads each, whatever the host has.
    EXPECT_EQ(device.cpuInfo()->coreCount, 2u);
    EXPECT_EQ(device.cpuInfo()->threadCount, 4u);
    EXPECT_TRUE(device.cpuInfo()->hasHyperthreadingCores);
    ASSERT_TRUE(device.gpuInfos());
    ASSERT_EQ(device.gpuInfos()->size(), 1u);
    EXPECT_EQ(device.gpuInfos()->at(0).modelName, QStringLiteral("Intel Iris Graphics 550"));
    EXPECT_EQ(device.batteryInfo()->health(), 89);
    ASSERT_TRUE(device.diskInfo());
    EXPECT_EQ(device.diskInfo()->displayName(), QStringLiteral("APPLE SSD SM0256L"));
}

// The values depend on the machine that runs the test, so only their presence is checked. Disk and
// graphics may be missing, for example in a container; those two calls need only return.
TEST(KRSystemDeviceTests, ThisMachinesOwnFacts) {
    KRSystemDevice device{KRHostSource(QStringLiteral("/"))};
    EXPECT_FALSE(device.hostName().isEmpty());
    EXPECT_TRUE(device.bootDate().isValid());
    EXPECT_FALSE(device.getUptimeValue().isEmpty());
    EXPECT_FALSE(device.cpuInfo()->brand.isEmpty());
    EXPECT_GT(device.cpuInfo()->threadCount, 0u);
    EXPECT_NE(device.memoryInfo()->physicalMemory, QStringLiteral("0 bytes"));
    EXPECT_FALSE(device.modelInfo()->familyIcon().isEmpty());
    device.diskInfo();
    device.gpuInfos();
}

TEST(KRSystemDeviceTests, AppleSiliconProfile) {
    KRMachineIdentity id = identity(QStringLiteral("MacBookPro18,2"),
                                    QStringLiteral("Apple M1 Max"), QStringLiteral("MacBook Pro"));
    // The type text decides the core type after trimming: "E" and " E " are efficiency cores, "P"
    // is performance and an empty text is unknown.
    id.cores = {{0, QStringLiteral("Core 1"), QStringLiteral("E")},
                {1, QStringLiteral("Core 2"), QStringLiteral(" E ")},
                {2, QStringLiteral("Core 3"), QStringLiteral("P")},
                {3, QStringLiteral("Core 4"), QStringLiteral("P")},
                {4, QStringLiteral("Core 5"), QStringLiteral("")}};
    id.graphics = {{QStringLiteral("Apple M1 Max"), QStringLiteral("sppci_vendor_Apple"), 32,
                    QStringLiteral("64 GB")}};
    id.battery = KRMachineIdentity::Battery{112, 5103, 6050, 6068};
    // The model comes from the second text with its outer blanks removed, not from the name ending
    // in "Media".
    id.disk = KRMachineIdentity::Disk{QStringLiteral("APPLE SSD AP1024R Media"),
                                      QStringLiteral(" APPLE SSD AP1024R "), 1000555581440, false};
    // On a host with hyperthreading the simulated Mac still has one processor per core.
    KRSystemDevice device(simulated(id, kLinuxHost));

    const auto cpu = device.cpuInfo();
    EXPECT_EQ(cpu->platform, 8u);
    EXPECT_EQ(cpu->coreCount, 5u);
    EXPECT_EQ(cpu->threadCount, 5u);
    EXPECT_FALSE(cpu->hasHyperthreadingCores);
    ASSERT_EQ(cpu->coreList.size(), 5u);
    EXPECT_EQ(cpu->coreList[1], (KRCPUCore{1, QStringLiteral("cpu1"), KRCPUCoreTypeEfficiency}));
    EXPECT_EQ(cpu->coreList[3].type, KRCPUCoreTypePerformance);
    EXPECT_EQ(cpu->coreList[4].type, KRCPUCoreTypeUnknown);
    // Two and two of five: the core of unknown type counts in coreCount only.
    EXPECT_EQ(cpu->eCoreCount, 2u);
    EXPECT_EQ(cpu->pCoreCount, 2u);
    EXPECT_TRUE(cpu->hasEPCores);

    const auto gpus = device.gpuInfos();
    ASSERT_TRUE(gpus);
    ASSERT_EQ(gpus->size(), 1u);
    EXPECT_EQ(gpus->at(0).modelName, QStringLiteral("Apple M1 Max"));
    EXPECT_EQ(gpus->at(0).shortModelName, QStringLiteral("Apple M1 Max"));
    EXPECT_EQ(gpus->at(0).cores, 32);
    EXPECT_EQ(gpus->at(0).vram, QStringLiteral("64 GB"));
    EXPECT_FALSE(gpus->at(0).isDedicated);

    // Apple Silicon reports the raw full capacity.
    EXPECT_EQ(device.batteryInfo()->maxCapacity, 6050);
    ASSERT_TRUE(device.diskInfo());
    EXPECT_EQ(device.diskInfo()->model, QStringLiteral("APPLE SSD AP1024R"));

    // An Intel Mac has no processor cluster nodes, whatever its profile lists.
    id.cpuBrand = QStringLiteral("Intel(R) Core(TM) i7-4870HQ CPU @ 2.50GHz");
    // simulated() took a copy of the identity, so these changes do not reach the first device.
    id.disk->removable = true;
    id.battery.reset();
    KRSystemDevice removable(simulated(id));
    EXPECT_FALSE(removable.diskInfo());
    EXPECT_TRUE(removable.cpuInfo()->coreList.empty());
    EXPECT_FALSE(removable.cpuInfo()->hasEPCores);
    EXPECT_EQ(removable.batteryInfo()->designedCapacity, 0);
}

TEST(KRSystemDeviceTests, ThreadsAskingAtOnceGetOnePart) {
    KRSystemDevice device{KRHostSource(kLinuxHost)};
    // Sized before the threads start: each thread writes only its own element, so no lock is
    // needed, and the vector must not grow meanwhile.
    std::vector<const void*> seen(8);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < seen.size(); ++i) {
        threads.emplace_back([&, i] {
            seen[i] = device.cpuInfo().get();
            device.gpuInfos();
            device.batteryInfo();
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(std::set<const void*>(seen.begin(), seen.end()).size(), 1u);
}

TEST(KRSystemDeviceTests, UptimeFollowsTheChosenLanguage) {
    KRSystemDevice device{KRHostSource(kLinuxHost)};
    // The fixture booted at second 1700000000, in November 2023, so the uptime is long enough for
    // the plural of days in either language.
    KRDataManager::shared().settingsDataStore()->setCurrentLanguage(QStringLiteral("de"));
    // Booted in 2023: days and hours in German.
    EXPECT_TRUE(device.getUptimeValue().contains(QStringLiteral("Tage")))
        << qPrintable(device.getUptimeValue());
    KRDataManager::shared().settingsDataStore()->setCurrentLanguage(QStringLiteral("en"));
    EXPECT_TRUE(device.getUptimeValue().contains(QStringLiteral("days")));

    // A choice stored before this process has read any language: no English fallback.
    KRDataManager::shared().settingsDataStore()->setCurrentLanguage(QString());
    // Writes the key straight to the preferences, past the settings store, so the choice has to be
    // read from there when the uptime is asked for.
    KRDataManager::shared().prefData()->setObject(QStringLiteral("de"),
                                                  KRSettingsDataStore::kCurrentLanguageKey);
    EXPECT_TRUE(device.getUptimeValue().contains(QStringLiteral("Tage")))
        << qPrintable(device.getUptimeValue());
    KRDataManager::shared().settingsDataStore()->setCurrentLanguage(QStringLiteral("en"));
}

// Seconds are dropped and parts that are zero are left out: 3 * 86400 + 2 * 3600 + 5 * 60 + 7
// gives "3 days, 2 hours, 5 minutes", and a day and 60 seconds give "1 day, 1 minute" without
// hours. Under a minute the text is "0 minutes"; a negative span gives "--".
TEST(KRSystemDeviceTests, UptimeText) {
    const std::tuple<std::int64_t, const char*, const char*> cases[] = {
        {0, "en", "0 minutes"},
        {59, "en", "0 minutes"},
        {3600, "en", "1 hour"},
        {3 * 86400 + 2 * 3600 + 5 * 60 + 7, "en", "3 days, 2 hours, 5 minutes"},
        {86400 + 60, "en", "1 day, 1 minute"},
        {2 * 86400 + 3 * 3600, "de", "2 Tage, 3 Stunden"},
        {2 * 86400 + 3 * 3600, "zh_CN", "2天 3小时"},
        {-5, "en", "--"},
    };
    for (const auto& [seconds, code, text] : cases) {
        EXPECT_EQ(KRSystemDevice::uptimeText(seconds, QString::fromLatin1(code)),
                  QString::fromUtf8(text))
            << seconds << " " << code;
    }
}

} // namespace
