#pragma once

#include "platform/iokit/KRIOReturn.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class KRSMCDevice;
class KRSMCUserClient;

// A matched device service. Only the SMC service ("AppleSMC") exists.
class KRIOService {
public:
    static inline const std::string AppleSMCClass = "AppleSMC";

    explicit KRIOService(std::shared_ptr<KRSMCDevice> device);

    // The services of a class, in registry order.
    static IOReturn getMatchingServices(const std::string& className,
                                        std::vector<std::shared_ptr<KRIOService>>& services);

    // Opens a user client of the given type (the SMC knows type 0).
    IOReturn open(std::uint32_t type, std::shared_ptr<KRSMCUserClient>& connection) const;

    // Stands a device in for the machine's SMC; nullptr brings back the machine's own.
    static void setSMCDevice(std::shared_ptr<KRSMCDevice> device);
    // The device that answers for the machine's SMC, made on first use.
    static std::shared_ptr<KRSMCDevice> smcDevice();

private:
    std::shared_ptr<KRSMCDevice> device_;
};
