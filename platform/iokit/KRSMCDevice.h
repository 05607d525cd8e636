#pragma once

#include "platform/iokit/KRIOReturn.h"
#include "platform/iokit/SMCRequest.h"

#include <cmath>
#include <cstdint>
#include <string>

// One SMC behind the AppleSMC user client. A backend answers the four commands; the base turns
// a request record into those answers. Backends may be called from any thread at once.
class KRSMCDevice {
public:
    struct KeyInfo {
        std::uint32_t dataSize = 0;
        std::uint32_t dataType = 0;
        std::uint8_t attributes = 0;
    };

    // The largest number a fan key takes: no fan turns anywhere near 65,535 rpm, and the fans'
    // mode and mask keys hold far smaller numbers.
    static constexpr double MaximumFanKeyValue = 65535;

    virtual ~KRSMCDevice() = default;

    // Whether a number decoded from a fan key's bytes is one the key may be given: a speed in
    // rpm, a mode or a mask, never negative and never absurdly large.
    static bool isFanKeyValue(double value) {
        return std::isfinite(value) && value >= 0 && value <= MaximumFanKeyValue;
    }

    // Why the last write failed, where the backend knows more than its status byte says.
    virtual std::string failureReason() const { return {}; }

    // What service lookup and opening answer for this device; a healthy device answers success.
    virtual IOReturn matchingResult() const { return kIOReturnSuccess; }
    virtual bool isPresent() const { return true; }
    virtual IOReturn openResult() const { return kIOReturnSuccess; }

    // Answers one request record. The call itself may fail (a code other than success), or the
    // SMC may answer with a status byte in output.result.
    virtual IOReturn handle(const SMCRequest& input, SMCRequest& output);

protected:
    // Each command answers the SMC's status in result; a code other than success fails the
    // whole call (the device could not be reached).
    virtual IOReturn keyAtIndex(std::uint32_t index, std::uint32_t& key, SMCResult& result) = 0;
    virtual IOReturn keyInfo(std::uint32_t key, KeyInfo& info, SMCResult& result) = 0;
    // Fills up to 32 value bytes of the key.
    virtual IOReturn readKey(std::uint32_t key, std::uint8_t (&bytes)[SMCValueBytes],
                             SMCResult& result) = 0;
    virtual IOReturn writeKey(std::uint32_t key, const std::uint8_t* bytes, std::uint32_t size,
                              SMCResult& result) = 0;
};
