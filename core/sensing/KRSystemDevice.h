#pragma once

#include "core/sensing/KRBatteryInfo.h"
#include "core/sensing/KRCPUInfo.h"
#include "core/sensing/KRDeviceModelInfo.h"
#include "core/sensing/KRDiskInfo.h"
#include "core/sensing/KRGPUInfo.h"
#include "core/sensing/KRMemoryInfo.h"
#include "core/sensing/KROSInfo.h"
#include "platform/host/KRHostSource.h"
#include "platform/host/KRSysctl.h"

#include <QtCore/QDateTime>
#include <QtCore/QHash>
#include <QtCore/QString>

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

// The description of the machine the program runs on. Each part is gathered once, on first use,
// and every caller from any thread gets the same object; only the uptime text is live.
class KRSystemDevice {
public:
    using GPUList = std::vector<KRGPUInfo>;

    struct CoresInfo {
        std::vector<KRCPUCore> coreList;
        std::optional<std::uint32_t> eCores;
        std::optional<std::uint32_t> pCores;
    };

    // The running machine's description, made on first use and kept for the life of the process.
    static KRSystemDevice& device();

    explicit KRSystemDevice(KRHostSource source);
    KRSystemDevice(const KRSystemDevice&) = delete;
    KRSystemDevice& operator=(const KRSystemDevice&) = delete;

    const QString& hostName() const { return hostName_; }
    // Null when the boot time cannot be read.
    const QDateTime& bootDate() const { return bootDate_; }

    std::shared_ptr<const KRDeviceModelInfo> modelInfo();
    std::shared_ptr<const KROSInfo> osInfo();
    std::shared_ptr<const KRCPUInfo> cpuInfo();
    // Null when the graphics processors cannot be listed; that outcome is kept too.
    std::shared_ptr<const GPUList> gpuInfos();
    std::shared_ptr<const KRMemoryInfo> memoryInfo();
    // Null without a fixed boot disk; asked again at the next use.
    std::shared_ptr<const KRDiskInfo> diskInfo();
    std::shared_ptr<const KRBatteryInfo> batteryInfo();

    // Each computes afresh.
    KRDeviceModelInfo getModelInfo() const;
    KROSInfo getOSInfo() const;
    KRCPUInfo getCPUInfo() const;
    std::optional<GPUList> getGPUInfo();
    KRMemoryInfo getMemoryInfo() const;
    std::optional<KRDiskInfo> getDiskInfo() const;
    KRBatteryInfo getBatteryInfo();

    // The time since boot in the program's language ("3 days, 2 hours, 5 minutes"); null
    // without a boot date, "--" when there is nothing to show.
    QString getUptimeValue() const;
    static QString uptimeText(std::int64_t seconds, const QString& localeCode);

    QString getCPUBrand() const;
    QString getCPUVendor() const;
    std::uint64_t getCPUCount() const;
    std::uint64_t getCPUCoreCount() const;
    std::uint64_t getCPUThreadCount() const;
    double getCPUFrequency() const;
    double getL2Cache() const;
    double getL3Cache() const;
    std::int64_t getCPUArchitecture() const;
    static std::uint64_t getCPUPlatformFromBrand(const QString& brand);
    CoresInfo getCPUCoresInfo() const;
    bool hasHyperthreadingCores() const;
    std::int64_t sysctlByName(const QString& name) const;

    static QString shortModelNameFrom(const QString& model);
    static bool isDedicatedFrom(const QString& model);

    // The known models by identifier.
    static QHash<QString, KRDeviceModelInfo> defaultModelDict();

private:
    template <typename T> struct Part {
        std::mutex mutex;
        std::shared_ptr<const T> value;
        bool computed = false;
    };

    KRHostSource source_;
    KRSysctl sysctl_;
    QString hostName_;
    QDateTime bootDate_;
    Part<KRDeviceModelInfo> model_;
    Part<KROSInfo> os_;
    Part<KRCPUInfo> cpu_;
    Part<GPUList> gpu_;
    Part<KRMemoryInfo> memory_;
    Part<KRDiskInfo> disk_;
    Part<KRBatteryInfo> battery_;
};
