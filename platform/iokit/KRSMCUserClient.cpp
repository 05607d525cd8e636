/*
 * Checks a caller's raw buffers, copies them into typed records and passes these to the shared
 * device; an atomic flag gates calls until close() clears it.
 */
#include "platform/iokit/KRSMCUserClient.h"

#include "platform/iokit/KRSMCDevice.h"
#include "platform/iokit/SMCRequest.h"

#include <cstring>
#include <utility>

KRSMCUserClient::KRSMCUserClient(std::shared_ptr<KRSMCDevice> device)
    : device_(std::move(device)) {}

IOReturn KRSMCUserClient::callStructMethod(std::uint32_t selector, const void* input,
                                           std::size_t inputSize, void* output,
                                           std::size_t* outputSize) {
    // The flag is tested on entry alone, so a call already past this point still finishes when
    // another thread closes the connection.
    if (!open_.load()) {
        return kIOReturnNotOpen;
    }
    if (selector != SMCStructMethodSelector) {
        return kIOReturnUnsupported;
    }
    if (input == nullptr || output == nullptr || outputSize == nullptr ||
        inputSize != sizeof(SMCRequest) || *outputSize < sizeof(SMCRequest)) {
        return kIOReturnBadArgument;
    }
    // Local copies free the caller's buffers from alignment needs and let input and output be the
    // same memory.
    SMCRequest request;
    std::memcpy(&request, input, sizeof(request));
    SMCRequest answer;
    const IOReturn result = device_->handle(request, answer);
    // A failed call leaves the caller's output and size unchanged.
    if (result != kIOReturnSuccess) {
        return result;
    }
    std::memcpy(output, &answer, sizeof(answer));
    *outputSize = sizeof(answer);
    return kIOReturnSuccess;
}

IOReturn KRSMCUserClient::close() {
    // The exchange lets exactly one of several concurrent closes succeed.
    return open_.exchange(false) ? kIOReturnSuccess : kIOReturnNotOpen;
}
