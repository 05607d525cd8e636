/*
 * Reads the first line of a tick-counter file and splits its counters into busy and total ticks,
 * leaving both outputs untouched on failure.
 */
#include "platform/iokit/KRProcessorLoad.h"

#include <fstream>
#include <sstream>

bool KRProcessorLoad::sample(const std::string& path, std::uint64_t& busyTicks,
                             std::uint64_t& totalTicks) {
    std::ifstream file(path);
    std::string line;
    if (!file || !std::getline(file, line)) {
        return false;
    }
    std::istringstream fields(line);
    std::string label;
    fields >> label;
    if (label != "cpu") {
        return false;
    }
    // user nice system idle iowait irq softirq steal
    std::uint64_t value[8] = {};
    for (int i = 0; i < 8; ++i) {
        if (!(fields >> value[i])) {
            // The first four counters are required; a line ending after them leaves the others at
            // zero.
            if (i < 4) {
                return false;
            }
            break;
        }
    }
    // Idle and iowait count towards the total alone: "cpu 10 0 5 80 5" gives 15 busy ticks of 100.
    busyTicks = value[0] + value[1] + value[2] + value[5] + value[6] + value[7];
    totalTicks = busyTicks + value[3] + value[4];
    return true;
}
