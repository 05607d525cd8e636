#pragma once

#include "platform/iokit/KRIOReturn.h"

#include <cstdint>
#include <map>
#include <string>

// Fault switches of the simulated SMC: how a broken device or driver answers. Keys are
// four-character SMC keys. Everything off by default.
struct KRSMCFaults {
    IOReturn matchingResult = kIOReturnSuccess;     // service lookup fails with this code
    bool noService = false;                         // lookup finds no AppleSMC service
    IOReturn openResult = kIOReturnSuccess;         // opening the user client fails with this code
    std::map<std::string, IOReturn> callFailures{}; // the structure call for the key fails
    std::map<std::string, std::uint8_t> resultBytes{}; // the SMC answers the key with this status
    std::map<std::string, std::uint32_t> dataSizes{};  // the key reports this data size
};
