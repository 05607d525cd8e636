/*
 * Converts the fan and load state to JSON and back. Reading is all or nothing: one missing,
 * mistyped or unacceptable field discards the whole state, so callers never get a half-filled one.
 * Both directions use the same field names and have to change together.
 */
#include "platform/iokit/KRFanState.h"

#include "platform/iokit/KRSMCDevice.h"

#include <cmath>

nlohmann::json KRFanState::toJSON() const {
    // Made an array explicitly, so a state without fans is stored as [] and not as null, which
    // fromJSON refuses.
    nlohmann::json list = nlohmann::json::array();
    for (const Fan& fan : fans) {
        list.push_back({{"forced", fan.forced},
                        {"target", fan.target},
                        {"minimum", fan.minimum},
                        {"actual", fan.actual}});
    }
    return {{"fans", list},           {"updatedAt", updatedAt},
            {"load", load},           {"loadSampledAt", loadSampledAt},
            {"busyTicks", busyTicks}, {"totalTicks", totalTicks}};
}

std::optional<KRFanState> KRFanState::fromJSON(const nlohmann::json& json) {
    // The type is tested first because get throws on a value that is not a number.
    const auto finite = [](const nlohmann::json& value) {
        return value.is_number() && std::isfinite(value.get<double>());
    };
    if (!json.is_object() || !json.contains("fans") || !json["fans"].is_array()) {
        return std::nullopt;
    }
    KRFanState state;
    for (const auto& entry : json["fans"]) {
        if (!entry.is_object() || !entry.contains("forced") || !entry["forced"].is_boolean()) {
            return std::nullopt;
        }
        for (const char* name : {"target", "minimum", "actual"}) {
            // contains comes first, as indexing a const object with a missing name is undefined in
            // nlohmann::json.
            if (!entry.contains(name) || !finite(entry[name]) ||
                !KRSMCDevice::isFanKeyValue(entry[name].get<double>())) {
                return std::nullopt;
            }
        }
        state.fans.push_back({entry["forced"].get<bool>(), entry["target"].get<double>(),
                              entry["minimum"].get<double>(), entry["actual"].get<double>()});
    }
    for (const char* name : {"updatedAt", "load", "loadSampledAt"}) {
        if (!json.contains(name) || !finite(json[name])) {
            return std::nullopt;
        }
    }
    for (const char* name : {"busyTicks", "totalTicks"}) {
        // The parser marks integers without a minus sign as unsigned, so -1 and 5.0 are both
        // refused as tick counts.
        if (!json.contains(name) || !json[name].is_number_unsigned()) {
            return std::nullopt;
        }
    }
    state.updatedAt = json["updatedAt"].get<double>();
    state.load = json["load"].get<double>();
    state.loadSampledAt = json["loadSampledAt"].get<double>();
    state.busyTicks = json["busyTicks"].get<std::uint64_t>();
    state.totalTicks = json["totalTicks"].get<std::uint64_t>();
    return state;
}
