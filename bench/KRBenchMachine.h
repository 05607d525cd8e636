#pragma once

#include "platform/iokit/KRMachineProfile.h"

#include <cstdio>
#include <memory>
#include <string>

// A simulated Mac of the source tree's machine profiles, for the benchmarks; null (with the reason
// printed) when the profile cannot be read.
inline std::shared_ptr<const KRMachineProfile> krLoadBenchMachine(const std::string& model) {
    std::string error;
    auto profile =
        KRMachineProfile::load(KELVARA_SOURCE_DIR "/resources/machines/" + model + ".json", error);
    if (!profile) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return nullptr;
    }
    return std::make_shared<const KRMachineProfile>(std::move(*profile));
}
