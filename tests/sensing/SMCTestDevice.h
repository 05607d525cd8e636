#pragma once

#include "platform/iokit/KRIOService.h"
#include "platform/iokit/KRMachineProfile.h"
#include "platform/iokit/KRSimulatedSMC.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <memory>
#include <string>

// A simulated SMC that counts the structure calls it answers, installed as the machine's SMC
// for the life of the object. The key-information cache lives for the whole process, so each
// test (its own process under ctest) uses one machine.
class SMCTestDevice : public KRSimulatedSMC {
public:
    using KRSimulatedSMC::KRSimulatedSMC;

    IOReturn handle(const SMCRequest& input, SMCRequest& output) override {
        ++calls;
        return KRSimulatedSMC::handle(input, output);
    }

    std::atomic<int> calls{0};
};

class SMCTestMachine {
public:
    explicit SMCTestMachine(const std::shared_ptr<const KRMachineProfile>& profile)
        : device(std::make_shared<SMCTestDevice>(profile, idle())) {
        KRIOService::setSMCDevice(device);
    }
    ~SMCTestMachine() { KRIOService::setSMCDevice(nullptr); }

    // A profile of the shipped resources.
    static std::shared_ptr<const KRMachineProfile> shipped(const std::string& name) {
        std::string error;
        auto profile = KRMachineProfile::load(
            std::string(KELVARA_SOURCE_DIR) + "/resources/machines/" + name + ".json", error);
        EXPECT_TRUE(profile) << error;
        return profile ? std::make_shared<const KRMachineProfile>(std::move(*profile)) : nullptr;
    }

    // A small profile: keys as {"key", "type", "size", "value"} objects.
    static std::shared_ptr<const KRMachineProfile> make(const nlohmann::json& keys,
                                                        const nlohmann::json& fans = {}) {
        nlohmann::json json = {{"name", "Test1,1"}, {"keys", keys}};
        if (!fans.is_null()) {
            json["fans"] = fans;
        }
        std::string error;
        auto profile = KRMachineProfile::fromJSON(json, error);
        EXPECT_TRUE(profile) << error;
        return profile ? std::make_shared<const KRMachineProfile>(std::move(*profile)) : nullptr;
    }

    std::shared_ptr<SMCTestDevice> device;

private:
    // Fan state of this test alone, and no processor load, so fans rest at their minimum.
    static KRSimulatedSMC::Options idle() {
        return {.statePath = std::string(), .procStatPath = "/nonexistent/stat"};
    }
};
