#pragma once

#include "platform/host/KRHostSource.h"

#include <cstdint>
#include <optional>

// The smart battery's properties, from /sys/class/power_supply/BAT* (capacities in mAh) or the
// simulated Mac's profile.
class KRPowerSupply {
public:
    struct Battery {
        std::int64_t cycleCount = 0;
        std::int64_t maxCapacity = 0;
        std::int64_t rawMaxCapacity = 0;
        std::int64_t designCapacity = 0;
    };

    explicit KRPowerSupply(KRHostSource source = KRHostSource::current());

    // nullopt when the machine has no battery.
    std::optional<Battery> battery() const;

private:
    KRHostSource source_;
};
