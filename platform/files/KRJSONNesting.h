#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>

// How deeply arrays and objects nest in a JSON value. Copying, printing or converting a value
// recurses once per level, so a value read from a file is checked against the limit before any
// of that happens; the check itself does not recurse.
class KRJSONNesting {
public:
    // Deeper than any file of this program needs.
    static constexpr std::size_t Limit = 64;

    // The levels of the value (0 for a number, 1 for a flat array); the walk stops as soon as
    // it passes limit, so a deeper value answers limit + 1.
    static std::size_t depth(const nlohmann::json& value, std::size_t limit = Limit);
    static bool isTooDeep(const nlohmann::json& value, std::size_t limit = Limit) {
        return depth(value, limit) > limit;
    }
};
