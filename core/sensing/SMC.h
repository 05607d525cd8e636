#pragma once

#include "platform/iokit/KRIOReturn.h"

#include <cstdint>
#include <mutex>

// The process's one connection to the SMC and key access on it. Any thread may call these; the
// key-information cache guards itself, the callers decide who opens and closes (SMCWrapper).

using kern_return_t = IOReturn;

struct SMCKeyInfo {
    std::uint32_t dataSize = 0;
    std::uint32_t dataType = 0; // packed four-character code
    std::uint8_t attributes = 0;
};

// One key's value as read: the key, its size and type as four characters, and the 32 value
// bytes as the SMC sent them.
struct SMCValue {
    char key[5] = {};
    std::uint32_t dataSize = 0;
    char dataType[5] = {};
    std::uint8_t bytes[32] = {};
};

struct SMCKeyInfoCacheEntry {
    std::uint32_t key = 0;
    SMCKeyInfo info;
};

// Key descriptions in the order keys were first asked for; never replaced, never cleared, not
// even when the connection is closed. Held under g_keyInfoLock, also across the SMC call of a
// miss, so concurrent first lookups are serialised.
inline constexpr std::int32_t SMCKeyInfoCacheCapacity = 100;
extern SMCKeyInfoCacheEntry g_keyInfoCache[SMCKeyInfoCacheCapacity];
extern std::int32_t g_keyInfoCacheCount;
extern std::mutex g_keyInfoLock;

// 0 on success, 1 on any failure (printed to standard output).
kern_return_t SMCOpen();
kern_return_t SMCClose();
kern_return_t SMCGetKeyInfo(std::uint32_t key, SMCKeyInfo& keyInfo);
// Reads the key named by the first four characters (a shorter key ends in zero bytes).
kern_return_t SMCReadKey(const char* key, SMCValue& value);
// Reads the key at a position of the SMC's key table.
kern_return_t SMCReadKeyByIndex(std::uint32_t index, SMCValue& value);
// The value as a number: 0 for an empty value, -1 for one that cannot be decoded.
float SMCConvertValueToNumber(SMCValue value);

// Packing of four-character codes, first character in the most significant byte.
std::uint32_t SMCConvertStringToNumber(const char* text);
void SMCConvertNumberToString(std::uint32_t number, char (&text)[5]);
