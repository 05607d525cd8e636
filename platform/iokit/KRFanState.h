#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <vector>

// The simulated machine's fan and load state, shared by every process of the user through
// KRFanStateFile. Times are seconds on the system-wide monotonic clock.
struct KRFanState {
    struct Fan {
        bool forced = false; // the fan follows target instead of the system's choice
        double target = 0;   // rpm asked for in forced mode
        double minimum = 0;  // rpm floor written by older machines' fan protocol (0: none)
        double actual = 0;   // rpm the fan turns at
    };

    std::vector<Fan> fans;
    double updatedAt = 0;
    // Processor load (0..1) and the tick counts it was last measured from.
    double load = 0;
    double loadSampledAt = 0;
    std::uint64_t busyTicks = 0;
    std::uint64_t totalTicks = 0;

    nlohmann::json toJSON() const;
    // Nothing when the text is not a state this program wrote.
    static std::optional<KRFanState> fromJSON(const nlohmann::json& json);
};
