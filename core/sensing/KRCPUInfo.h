#pragma once

#include "core/sensing/KRCPUCore.h"

#include <QtCore/QString>

#include <cstdint>
#include <vector>

// The processor part of the machine description.
struct KRCPUInfo {
    QString brand;
    QString vendor;
    std::uint64_t cpuCount = 0;
    std::uint64_t coreCount = 0;
    std::uint64_t threadCount = 0;
    std::uint64_t eCoreCount = 0;
    std::uint64_t pCoreCount = 0;
    std::vector<KRCPUCore> coreList;
    double frequency = 0;
    double l2Cache = 0;
    double l3Cache = 0;
    std::int64_t architecture = 0;
    // The machine's processor family as one KRSensorPlatform bit; 0 when not recognised.
    std::uint64_t platform = 0;
    bool hasHyperthreadingCores = false;
    bool hasEPCores = false;

    // The brand without "Apple ".
    QString shortBrand() const;

    // Whether a count read from the system is one: a failed query leaves 0 or all bits set.
    static bool isKnownCount(std::uint64_t count);
    // The efficiency- and performance-core counts, 0 where the machine has no core of that kind
    // or the count is not known.
    std::uint64_t knownECoreCount() const { return isKnownCount(eCoreCount) ? eCoreCount : 0; }
    std::uint64_t knownPCoreCount() const { return isKnownCount(pCoreCount) ? pCoreCount : 0; }
};
