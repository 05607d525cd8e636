/*
 * Computes fan speeds and temperatures from the values passed in, keeping nothing itself. advance
 * and reset change the caller's state, both through targetSpeed, and the result of fanFraction is
 * what temperature takes as its cooling input.
 */
#include "platform/iokit/KRThermalModel.h"

#include <algorithm>
#include <cmath>

// An unforced fan uses up to 70% of its range: with limits 1200 and 6200, a load of 0.5 gives 1200
// + 5000 * 0.7 * 0.5 = 2950.
double KRThermalModel::targetSpeed(const KRMachineProfile::Fan& fan, const KRFanState::Fan& state,
                                   double load) {
    double speed = 0;
    if (state.forced) {
        speed = state.target;
    } else {
        speed = fan.minimum + (fan.maximum - fan.minimum) * 0.7 * std::clamp(load, 0.0, 1.0);
        speed = std::max(speed, state.minimum);
    }
    return std::clamp(speed, fan.minimum, fan.maximum);
}

void KRThermalModel::advance(const std::vector<KRMachineProfile::Fan>& fans, KRFanState& state,
                             double elapsed) {
    // Exponential approach, so many short steps end where one long step would. Negative time
    // counts as none.
    const double step = 1.0 - std::exp(-std::max(elapsed, 0.0) / FanTimeConstant);
    for (std::size_t i = 0; i < fans.size() && i < state.fans.size(); ++i) {
        KRFanState::Fan& fan = state.fans[i];
        const double target = targetSpeed(fans[i], fan, state.load);
        fan.actual += (target - fan.actual) * step;
        // The approach alone would only creep closer, so the last half unit is closed at once.
        if (std::fabs(target - fan.actual) < 0.5) {
            fan.actual = target;
        }
    }
}

void KRThermalModel::reset(const std::vector<KRMachineProfile::Fan>& fans, KRFanState& state) {
    state.fans.assign(fans.size(), KRFanState::Fan{});
    for (std::size_t i = 0; i < fans.size(); ++i) {
        state.fans[i].target = fans[i].minimum;
        state.fans[i].actual = targetSpeed(fans[i], state.fans[i], state.load);
    }
}

double KRThermalModel::fanFraction(const std::vector<KRMachineProfile::Fan>& fans,
                                   const KRFanState& state) {
    double sum = 0;
    std::size_t count = 0;
    for (std::size_t i = 0; i < fans.size() && i < state.fans.size(); ++i) {
        const double range = fans[i].maximum - fans[i].minimum;
        // A fan without a range has no position and would divide by zero.
        if (range > 0) {
            sum += std::clamp((state.fans[i].actual - fans[i].minimum) / range, 0.0, 1.0);
            ++count;
        }
    }
    return count == 0 ? 0 : sum / static_cast<double>(count);
}

double KRThermalModel::temperature(double base, double load, double fanFraction) {
    const double heat = std::max(base - Ambient, 0.0);
    const double factor =
        (1.0 + 0.5 * std::clamp(load, 0.0, 1.0)) * (1.0 - 0.25 * std::clamp(fanFraction, 0.0, 1.0));
    return std::min(base, Ambient) + heat * factor;
}
