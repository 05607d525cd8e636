/*
 * Turns one request record into a backend call chosen by its command and packs the answer into the
 * output record. Failures travel on two paths: the returned code for the call itself,
 * output.result for the SMC's own status.
 */
#include "platform/iokit/KRSMCDevice.h"

#include <cstring>

IOReturn KRSMCDevice::handle(const SMCRequest& input, SMCRequest& output) {
    // Input and output must be separate records, since this would otherwise wipe the key and
    // command before they are read.
    std::memset(&output, 0, sizeof(output));
    output.key = input.key;
    output.command = input.command;
    SMCResult result = SMCResultSuccess;
    IOReturn status = kIOReturnSuccess;
    switch (input.command) {
    case SMCCommandKeyAtIndex:
        status = keyAtIndex(input.data32, output.key, result);
        break;
    case SMCCommandKeyInfo: {
        KeyInfo info;
        status = keyInfo(input.key, info, result);
        output.keyInfo.dataSize = info.dataSize;
        output.keyInfo.dataType = info.dataType;
        output.keyInfo.attributes = info.attributes;
        break;
    }
    case SMCCommandRead:
        output.keyInfo.dataSize = input.keyInfo.dataSize;
        status = readKey(input.key, output.bytes, result);
        break;
    case SMCCommandWrite:
        // The size comes from the caller and input.bytes holds no more than SMCValueBytes, so a
        // larger one never reaches writeKey; the call still returns success.
        if (input.keyInfo.dataSize > SMCValueBytes) {
            result = SMCResultBadSize;
            break;
        }
        status = writeKey(input.key, input.bytes, input.keyInfo.dataSize, result);
        break;
    default:
        return kIOReturnBadArgument;
    }
    output.result = result;
    return status;
}
