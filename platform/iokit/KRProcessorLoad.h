#pragma once

#include <cstdint>
#include <string>

// The host's processor tick counters from a /proc/stat-style file (its first "cpu" line).
class KRProcessorLoad {
public:
    static bool sample(const std::string& path, std::uint64_t& busyTicks,
                       std::uint64_t& totalTicks);
};
