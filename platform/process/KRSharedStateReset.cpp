#include "platform/process/KRSharedStateReset.h"

#include <mutex>
#include <utility>
#include <vector>

namespace {

struct Registry {
    std::mutex mutex;
    std::vector<KRSharedStateReset::Reset> resets;
};

Registry& registry() {
    static Registry instance;
    return instance;
}

} // namespace

void KRSharedStateReset::add(Reset reset) {
    if (!reset) {
        return;
    }
    std::lock_guard lock(registry().mutex);
    registry().resets.push_back(std::move(reset));
}

void KRSharedStateReset::resetAll() {
    // A reset may make or register something in turn: that is run in the next round.
    for (;;) {
        std::vector<Reset> resets;
        {
            std::lock_guard lock(registry().mutex);
            resets.swap(registry().resets);
        }
        if (resets.empty()) {
            return;
        }
        for (auto reset = resets.rbegin(); reset != resets.rend(); ++reset) {
            (*reset)();
        }
    }
}
