#pragma once

#include "platform/iokit/KRFanStateFile.h"
#include "platform/iokit/KRMachineProfile.h"

// The first fan of the simulated Mac as every process of the user sees it; an empty one
// without a simulated Mac.
inline KRFanState::Fan krSimulatedFirstFan() {
    const auto profile = KRMachineProfile::selected();
    if (!profile) {
        return {};
    }
    KRFanStateFile file(KRFanStateFile::defaultPath(profile->name));
    const KRFanState state = file.update([](KRFanState&) {});
    return state.fans.empty() ? KRFanState::Fan{} : state.fans.front();
}
