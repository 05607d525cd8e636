#pragma once

#include <QtCore/QString>

#include <cstdint>

enum KRCPUCoreType : std::uint32_t {
    KRCPUCoreTypeUnknown = 0,
    KRCPUCoreTypeEfficiency = 1,
    KRCPUCoreTypePerformance = 2,
};

// One processor core of the machine description's core list.
struct KRCPUCore {
    std::int64_t coreId = 0;
    QString name;
    KRCPUCoreType type = KRCPUCoreTypeUnknown;

    bool operator==(const KRCPUCore&) const = default;
};
