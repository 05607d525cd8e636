#pragma once

#include <cstddef>
#include <cstdint>

// The record exchanged with the AppleSMC user client: 80 bytes in and 80 bytes out, multi-byte
// fields in the machine's own byte order, every unnamed byte zero on input.
enum SMCCommand : std::uint8_t {
    SMCCommandRead = 5,
    SMCCommandWrite = 6,
    SMCCommandKeyAtIndex = 8,
    SMCCommandKeyInfo = 9,
};

// Status bytes the SMC answers with in `result`.
enum SMCResult : std::uint8_t {
    SMCResultSuccess = 0,
    SMCResultError = 1,
    SMCResultKeyNotFound = 0x84,
    SMCResultNotWritable = 0x86,
    SMCResultBadSize = 0x87,
};

// The structure call that carries the record.
inline constexpr std::uint32_t SMCStructMethodSelector = 2;
// The user-client type that opens the SMC.
inline constexpr std::uint32_t SMCUserClientType = 0;
inline constexpr std::size_t SMCValueBytes = 32;

struct SMCRequestKeyInfo {
    std::uint32_t dataSize;
    std::uint32_t dataType;
    std::uint8_t attributes;
    std::uint8_t padding[3];
};

struct SMCRequest {
    std::uint32_t key;
    std::uint8_t reserved[24];
    SMCRequestKeyInfo keyInfo;
    std::uint8_t result;
    std::uint8_t status;
    std::uint8_t command;
    std::uint8_t padding;
    std::uint32_t data32;
    std::uint8_t bytes[SMCValueBytes];
};

static_assert(sizeof(SMCRequest) == 80);
static_assert(offsetof(SMCRequest, key) == 0);
static_assert(offsetof(SMCRequest, reserved) == 4);
static_assert(offsetof(SMCRequest, keyInfo) + offsetof(SMCRequestKeyInfo, dataSize) == 28);
static_assert(offsetof(SMCRequest, keyInfo) + offsetof(SMCRequestKeyInfo, dataType) == 32);
static_assert(offsetof(SMCRequest, keyInfo) + offsetof(SMCRequestKeyInfo, attributes) == 36);
static_assert(offsetof(SMCRequest, result) == 40);
static_assert(offsetof(SMCRequest, status) == 41);
static_assert(offsetof(SMCRequest, command) == 42);
static_assert(offsetof(SMCRequest, data32) == 44);
static_assert(offsetof(SMCRequest, bytes) == 48);
