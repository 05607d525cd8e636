#pragma once

#include "platform/iokit/KRIOReturn.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

class KRSMCDevice;

// An open connection to the AppleSMC service (user-client type 0). Its one method, selector 2,
// exchanges the 80-byte request record with the device. Safe to call from any thread.
class KRSMCUserClient {
public:
    explicit KRSMCUserClient(std::shared_ptr<KRSMCDevice> device);

    IOReturn callStructMethod(std::uint32_t selector, const void* input, std::size_t inputSize,
                              void* output, std::size_t* outputSize);
    // Closes the connection; later calls answer kIOReturnNotOpen.
    IOReturn close();

private:
    std::shared_ptr<KRSMCDevice> device_;
    std::atomic<bool> open_{true};
};
