#pragma once

#include <cstdint>

// The battery part of the machine description; all zeros on a machine without a battery.
struct KRBatteryInfo {
    std::int64_t cycleCount = 0;
    std::int64_t maxCapacity = 0;
    std::int64_t designedCapacity = 0;

    // The full capacity as a share of the design capacity, 0 to 100; 0 when either is unknown.
    std::int64_t health() const;
};
