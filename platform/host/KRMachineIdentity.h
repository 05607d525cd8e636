#pragma once

#include <QtCore/QJsonObject>
#include <QtCore/QString>

#include <cstdint>
#include <optional>
#include <vector>

// The identity of a simulated Mac, from the "identity" section of its machine profile: what
// the machine description reports in place of the host's own facts.
struct KRMachineIdentity {
    struct Core {
        std::uint32_t id = 0;
        QString name;
        // The cluster type as the processor registry names it: "E" or "P".
        QString clusterType;
    };
    struct Graphics {
        QString model;
        QString vendor;
        std::int64_t cores = 0;
        QString vram;
    };
    struct Battery {
        std::int64_t cycleCount = 0;
        std::int64_t maxCapacity = 0;
        std::int64_t rawMaxCapacity = 0;
        std::int64_t designCapacity = 0;
    };
    struct Disk {
        QString name;
        QString model;
        std::int64_t size = 0;
        bool removable = false;
    };

    QString modelId;
    QString machineName;
    QString modelNumber;
    QString serialNumber;
    QString cpuBrand;
    // One entry per logical processor.
    std::vector<Core> cores;
    // Physical cores; 0 when the profile does not say, which means one per entry of `cores`.
    std::int64_t coreCount = 0;
    std::vector<Graphics> graphics;
    std::optional<Battery> battery;
    std::optional<Disk> disk;

    // The identity section of a profile's top-level object; nullopt when there is none.
    static std::optional<KRMachineIdentity> fromProfile(const QJsonObject& profile);
    // The identity section itself; missing fields stay empty.
    static KRMachineIdentity fromIdentity(const QJsonObject& section);
};
