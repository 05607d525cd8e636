#pragma once

#include "platform/host/KRHostSource.h"

#include <cstdint>
#include <optional>
#include <vector>

// The kernel's processor tick counters, from /proc/stat, in the four kinds the load readings
// use. The counters are kept to 32 bits, as the readings take differences in 32-bit arithmetic.
class KRHostStatistics {
public:
    struct Ticks {
        std::uint32_t user = 0;
        std::uint32_t system = 0;
        std::uint32_t idle = 0;
        std::uint32_t nice = 0;
    };

    explicit KRHostStatistics(KRHostSource source = KRHostSource::current());

    // The whole machine ("cpu" line); nullopt when the file cannot be read.
    std::optional<Ticks> hostLoad() const;
    // One entry per processor, indexed by its number ("cpuN" lines); an offline processor has no
    // line and its entry stays zero. nullopt when the file cannot be read or lists no processor.
    std::optional<std::vector<Ticks>> processorLoad() const;

    // One "cpu" line's fields: system takes irq, softirq and steal, idle takes iowait.
    static std::optional<Ticks> parseLine(const char* begin, const char* end);

private:
    KRHostSource source_;
};
