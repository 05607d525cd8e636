#include "core/sensing/SMC.h"

#include "platform/iokit/KRIOService.h"
#include "platform/iokit/KRSMCKey.h"
#include "platform/iokit/KRSMCUserClient.h"
#include "platform/iokit/KRSMCValueCodec.h"
#include "platform/iokit/SMCRequest.h"
#include "platform/process/KRSharedStateReset.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

SMCKeyInfoCacheEntry g_keyInfoCache[SMCKeyInfoCacheCapacity];
std::int32_t g_keyInfoCacheCount = 0;
std::mutex g_keyInfoLock;

namespace {

// The handle is replaced only by open and close; the lock keeps a call that copies it from
// seeing half a replacement.
std::mutex connectionMutex;
std::shared_ptr<KRSMCUserClient> connection;

std::shared_ptr<KRSMCUserClient> currentConnection() {
    std::lock_guard lock(connectionMutex);
    return connection;
}

kern_return_t call(SMCRequest& input, SMCRequest& output) {
    const auto handle = currentConnection();
    if (!handle) {
        return kIOReturnNotOpen;
    }
    std::size_t outputSize = sizeof(output);
    return handle->callStructMethod(SMCStructMethodSelector, &input, sizeof(input), &output,
                                    &outputSize);
}

bool typeIs(const SMCValue& value, const char* type) {
    return std::memcmp(value.dataType, type, 4) == 0;
}

unsigned bigEndian16(const SMCValue& value) {
    return (static_cast<unsigned>(value.bytes[0]) << 8) | value.bytes[1];
}

// A hash index over the cache, so a lookup costs a probe or two rather than a walk through the
// whole list (which made cached reads slower than asking the SMC). A slot is trusted only while
// the entry it names still holds its key, so the index can never answer for a cache that was
// emptied behind its back.
struct IndexSlot {
    std::uint32_t key = 0;
    std::int32_t entry = -1;
};
constexpr std::size_t kIndexSlots = 256; // a power of two, well above the capacity
IndexSlot keyInfoIndex[kIndexSlots];

bool holds(const IndexSlot& slot) {
    return slot.entry >= 0 && slot.entry < g_keyInfoCacheCount &&
           g_keyInfoCache[slot.entry].key == slot.key;
}

// The cached entry of the key; on a miss, `free` is where the key's slot goes.
const SMCKeyInfoCacheEntry* findCached(std::uint32_t key, IndexSlot** free) {
    *free = nullptr;
    std::size_t position = (key * 2654435761u) >> 24;
    for (std::size_t probe = 0; probe < kIndexSlots; ++probe) {
        IndexSlot& slot = keyInfoIndex[(position + probe) & (kIndexSlots - 1)];
        const bool live = holds(slot);
        if (live && slot.key == key) {
            return &g_keyInfoCache[slot.entry];
        }
        if (!live && !*free) {
            *free = &slot;
        }
        if (slot.entry < 0) {
            break;
        }
    }
    return nullptr;
}

} // namespace

std::uint32_t SMCConvertStringToNumber(const char* text) {
    return KRSMCKey::pack(std::string_view(text, strnlen(text, 4)));
}

void SMCConvertNumberToString(std::uint32_t number, char (&text)[5]) {
    for (int i = 0; i < 4; ++i) {
        text[i] = static_cast<char>((number >> (8 * (3 - i))) & 0xff);
    }
    text[4] = '\0';
}

kern_return_t SMCOpen() {
    std::vector<std::shared_ptr<KRIOService>> services;
    const IOReturn matched = KRIOService::getMatchingServices(KRIOService::AppleSMCClass, services);
    if (matched != kIOReturnSuccess) {
        std::printf("Error: IOServiceGetMatchingServices() = %08x\n", matched);
        std::fflush(stdout);
        return 1;
    }
    if (services.empty()) {
        std::printf("Error: no SMC found\n");
        std::fflush(stdout);
        return 1;
    }
    std::shared_ptr<KRSMCUserClient> opened;
    const IOReturn result = services.front()->open(SMCUserClientType, opened);
    if (result != kIOReturnSuccess) {
        std::printf("Error: IOServiceOpen() = %08x\n", result);
        std::fflush(stdout);
        return 1;
    }
    std::lock_guard lock(connectionMutex);
    connection = std::move(opened);
    return 0;
}

kern_return_t SMCClose() {
    std::shared_ptr<KRSMCUserClient> closing;
    {
        std::lock_guard lock(connectionMutex);
        closing = std::move(connection);
        connection.reset();
    }
    return closing ? closing->close() : kIOReturnNotOpen;
}

kern_return_t SMCGetKeyInfo(std::uint32_t key, SMCKeyInfo& keyInfo) {
    std::lock_guard lock(g_keyInfoLock);
    IndexSlot* free = nullptr;
    if (const SMCKeyInfoCacheEntry* cached = findCached(key, &free)) {
        keyInfo = cached->info;
        return kIOReturnSuccess;
    }
    SMCRequest input{};
    SMCRequest output{};
    input.key = key;
    input.command = SMCCommandKeyInfo;
    const kern_return_t result = call(input, output);
    if (result != kIOReturnSuccess) {
        return result;
    }
    // The status byte is not examined: whatever the SMC describes is kept.
    keyInfo.dataSize = output.keyInfo.dataSize;
    keyInfo.dataType = output.keyInfo.dataType;
    keyInfo.attributes = output.keyInfo.attributes;
    if (g_keyInfoCacheCount == 0) {
        // The tests' reset empties the cache: the next test may simulate another Mac.
        KRSharedStateReset::add([] {
            std::lock_guard lock(g_keyInfoLock);
            g_keyInfoCacheCount = 0;
        });
    }
    if (g_keyInfoCacheCount < SMCKeyInfoCacheCapacity) {
        g_keyInfoCache[g_keyInfoCacheCount] = {key, keyInfo};
        if (free) {
            *free = {key, g_keyInfoCacheCount};
        }
        ++g_keyInfoCacheCount;
    }
    return kIOReturnSuccess;
}

kern_return_t SMCReadKey(const char* key, SMCValue& value) {
    value = SMCValue{};
    const std::size_t length = strnlen(key, 4);
    std::memcpy(value.key, key, length);
    const std::uint32_t packed = SMCConvertStringToNumber(key);

    SMCKeyInfo keyInfo;
    const kern_return_t infoResult = SMCGetKeyInfo(packed, keyInfo);
    if (infoResult != kIOReturnSuccess) {
        return infoResult;
    }
    value.dataSize = keyInfo.dataSize;
    SMCConvertNumberToString(keyInfo.dataType, value.dataType);

    SMCRequest input{};
    SMCRequest output{};
    input.key = packed;
    input.keyInfo.dataSize = keyInfo.dataSize;
    input.command = SMCCommandRead;
    const kern_return_t result = call(input, output);
    if (result != kIOReturnSuccess) {
        return result;
    }
    std::memcpy(value.bytes, output.bytes, sizeof(value.bytes));
    return kIOReturnSuccess;
}

kern_return_t SMCReadKeyByIndex(std::uint32_t index, SMCValue& value) {
    SMCRequest input{};
    SMCRequest output{};
    input.command = SMCCommandKeyAtIndex;
    input.data32 = index;
    const kern_return_t result = call(input, output);
    if (result != kIOReturnSuccess) {
        return result;
    }
    if (output.result != SMCResultSuccess) {
        return kIOReturnError;
    }
    char key[5];
    SMCConvertNumberToString(output.key, key);
    return SMCReadKey(key, value);
}

float SMCConvertValueToNumber(SMCValue value) {
    if (value.dataSize == 0) {
        return 0;
    }
    if (typeIs(value, "ui8 ") || typeIs(value, "ui16") || typeIs(value, "ui32")) {
        // Wider integers do not fit the number form and would read past the value.
        if (value.dataSize > 4) {
            return -1;
        }
        std::uint32_t number = 0;
        for (std::uint32_t i = 0; i < value.dataSize; ++i) {
            number = (number << 8) | value.bytes[i];
        }
        return static_cast<float>(number);
    }
    if (value.dataSize == 4 && typeIs(value, "flt ")) {
        float number = 0;
        std::memcpy(&number, value.bytes, sizeof(number));
        return number;
    }
    if (value.dataSize == 1 && typeIs(value, "si8 ")) {
        return static_cast<float>(static_cast<std::int8_t>(value.bytes[0]));
    }
    if (value.dataSize == 2 && typeIs(value, "{pwm")) {
        return static_cast<float>(bigEndian16(value) * 100.0 / 65536.0);
    }
    // Read as unsigned whole numbers, unlike the rest of the signed family.
    if (value.dataSize == 2 && (typeIs(value, "spf0") || typeIs(value, "si16"))) {
        return static_cast<float>(bigEndian16(value));
    }
    const std::string type(value.dataType, 4);
    if (KRSMCValueCodec::fixedPoint(type, value.dataSize)) {
        return static_cast<float>(*KRSMCValueCodec::decode(type, value.dataSize, value.bytes));
    }
    return -1;
}
