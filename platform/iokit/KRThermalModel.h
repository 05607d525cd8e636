#pragma once

#include "platform/iokit/KRFanState.h"
#include "platform/iokit/KRMachineProfile.h"

#include <vector>

// A small thermal model of the simulated Mac: fans approach their target speed over a few
// seconds, and temperatures rise with processor load and fall with fan speed.
class KRThermalModel {
public:
    static constexpr double FanTimeConstant = 1.5; // seconds to cover ~63% of a speed change
    static constexpr double Ambient = 25.0;

    // The speed the fan is driven to: the forced target, or the system's own choice from the
    // load, never below an older machine's written minimum; always within the fan's limits.
    static double targetSpeed(const KRMachineProfile::Fan& fan, const KRFanState::Fan& state,
                              double load);
    // Moves every fan toward its target for elapsed seconds.
    static void advance(const std::vector<KRMachineProfile::Fan>& fans, KRFanState& state,
                        double elapsed);
    // Fans (re)started at the system's idle choice.
    static void reset(const std::vector<KRMachineProfile::Fan>& fans, KRFanState& state);
    // Mean position of the fans between their minimum (0) and maximum (1).
    static double fanFraction(const std::vector<KRMachineProfile::Fan>& fans,
                              const KRFanState& state);
    // The temperature of a sensor that reads base at idle with the system's fan choice.
    static double temperature(double base, double load, double fanFraction);
};
