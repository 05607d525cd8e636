/*
 * Measures nesting by walking the value with its own stack of pointers, so even extreme depth
 * cannot exhaust the call stack.
 */
#include "platform/files/KRJSONNesting.h"

#include <utility>
#include <vector>

std::size_t KRJSONNesting::depth(const nlohmann::json& value, std::size_t limit) {
    std::size_t deepest = 0;
    std::vector<std::pair<const nlohmann::json*, std::size_t>> pending{{&value, 0}};
    while (!pending.empty()) {
        const auto [current, level] = pending.back();
        pending.pop_back();
        if (!current->is_structured()) {
            continue;
        }
        // For [[1], 2] the outer array gives 1 and [1] gives 2; the scalars inside are not pushed,
        // since they add no level.
        const std::size_t inside = level + 1;
        if (inside > deepest) {
            deepest = inside;
            if (deepest > limit) {
                return deepest;
            }
        }
        for (const auto& child : *current) {
            if (child.is_structured()) {
                pending.emplace_back(&child, inside);
            }
        }
    }
    return deepest;
}
