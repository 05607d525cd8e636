/*
 * Checks the low-level SMC calls: decoding typed bytes into a number, opening and closing the
 * connection, caching key descriptions and passing on error codes. The tests that need a device
 * build an SMCTestMachine from a JSON key table, steer it with setFaults or count its calls, and
 * then use the global SMC functions. The connection and the cache are shared global state, so each
 * of these tests closes the connection it opened, and the cache test first asserts that the cache
 * is empty.
 */
#include "core/sensing/SMC.h"

#include "SMCTestDevice.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <cstring>
#include <string>
#include <vector>

namespace {

// The type is always four bytes, so "flt" brings its terminating zero as the fourth and differs
// from "flt ". The bytes are cut to the buffer, but dataSize keeps the stated size, which lets a
// case claim 4096 bytes while supplying one.
SMCValue value(const char* type, std::uint32_t size, std::vector<std::uint8_t> bytes) {
    SMCValue result;
    std::memcpy(result.dataType, type, 4);
    result.dataSize = size;
    std::copy_n(bytes.begin(), std::min(bytes.size(), sizeof(result.bytes)), result.bytes);
    return result;
}

// Keys "K000", "K001", ... of type "ui16", each holding its own number.
nlohmann::json numberedKeys(int count) {
    // #KEY takes index 0, so K000 sits at index 1 and K001 at index 2. The test that reads by
    // index relies on this order.
    nlohmann::json keys = nlohmann::json::array();
    keys.push_back(
        nlohmann::json{{"key", "#KEY"}, {"type", "ui32"}, {"size", 4}, {"value", "00000000"}});
    for (int i = 0; i < count; ++i) {
        // Four characters and the terminator. The modulo keeps the number to three digits, so
        // names would repeat from the 1001st key on.
        char name[5];
        std::snprintf(name, sizeof(name), "K%03d", i % 1000);
        char hex[5];
        // Four hexadecimal digits are the two bytes of a ui16, high byte first: key 42 holds
        // "002a" and key 100 holds "0064".
        std::snprintf(hex, sizeof(hex), "%04x", i & 0xffff);
        keys.push_back(
            nlohmann::json{{"key", name}, {"type", "ui16"}, {"size", 2}, {"value", hex}});
    }
    return keys;
}

} // namespace

TEST(SMC, DecodesEveryType) {
    // Most fixed-point types carry their bit counts in the last two digits: sp78 is a sign, 7
    // integer and 8 fraction bits, so 0x2D80 = 11648 and 11648 / 256 = 45.5. fpe2 has 14 and 2
    // bits, so 0x1F40 = 8000 and 8000 / 4 = 2000. {pwm is a percentage of 65536, and "flt " is the
    // one type here whose low byte comes first. A failure gives -1, which a few types can also
    // hold as a real value.
    const struct {
        const char* type;
        std::uint32_t size;
        std::vector<std::uint8_t> bytes;
        float expected;
    } cases[] = {
        {"sp78", 2, {0x2D, 0x80}, 45.5f},
        {"sp78", 2, {0xFF, 0x00}, -1.0f}, // two's complement, alike a failure
        {"fpe2", 2, {0x1F, 0x40}, 2000.0f},
        {"fpe2", 4, {0x1F, 0x40, 0, 0}, -1.0f}, // size does not fit the type
        {"{pwm", 2, {0x80, 0x00}, 50.0f},
        {"flt ", 4, {0x00, 0x00, 0xFA, 0x44}, 2000.0f},
        {"flt", 4, {0x00, 0x00, 0xFA, 0x44}, -1.0f}, // only with its trailing blank
        {"si8 ", 1, {0xFF}, -1.0f},
        {"si8 ", 1, {0x85}, -123.0f},
        {"ui8 ", 1, {0x05}, 5.0f},
        {"ui16", 2, {0x01, 0x2C}, 300.0f},
        {"ui16", 1, {0x07}, 7.0f}, // any size up to four bytes
        {"ui32", 4, {0x00, 0x01, 0x00, 0x00}, 65536.0f},
        {"ui32", 8, {0, 0, 0, 0, 0, 0, 0, 1}, -1.0f}, // wider than a number
        {"ui8 ", 4096, {0x01}, -1.0f},                // an absurd size never reads on
        {"si16", 2, {0xFF, 0xFB}, 65531.0f},          // no sign extension
        {"spf0", 2, {0xFF, 0xFB}, 65531.0f},
        {"sp1e", 2, {0xC0, 0x00}, -1.0f},
        {"sp3c", 2, {0x10, 0x00}, 1.0f},
        {"sp4b", 2, {0x08, 0x00}, 1.0f},
        {"sp5a", 2, {0x30, 0x66}, 12.099609375f},
        {"sp69", 2, {0x02, 0x00}, 1.0f},
        {"sp87", 2, {0xFF, 0x80}, -1.0f},
        {"sp96", 2, {0x00, 0x40}, 1.0f},
        {"spb4", 2, {0x00, 0x18}, 1.5f},
        {"fp1f", 2, {0x80, 0x00}, 1.0f},
        {"fp4c", 2, {0x10, 0x00}, 1.0f},
        {"fp5b", 2, {0x08, 0x00}, 1.0f},
        {"fp6a", 2, {0x04, 0x00}, 1.0f},
        {"fp79", 2, {0x02, 0x00}, 1.0f},
        {"fp88", 2, {0x01, 0x80}, 1.5f},
        {"fpa6", 2, {0x00, 0x40}, 1.0f},
        {"fpc4", 2, {0xFF, 0xF0}, 4095.0f},
        // The rest of the family, by its integer and fraction bits.
        {"sp2d", 2, {0x60, 0x00}, 3.0f},  // a 3 V rail
        {"sp2d", 2, {0xA0, 0x00}, -3.0f}, // signed
        {"spa5", 2, {0x03, 0x20}, 25.0f}, // 800 / 32
        {"spd2", 2, {0x00, 0x7A}, 30.5f}, // 122 / 4
        {"fp2e", 2, {0x40, 0x00}, 1.0f},  // 16384 / 16384
        {"fpf1", 2, {0xFF, 0xFF}, 32767.5f},
        {"fp44", 1, {0x18}, 1.5f},              // one byte: 4 + 4 bits
        {"sp34", 1, {0xF8}, -0.5f},             // one byte: sign + 3 + 4 bits
        {"sp2d", 4, {0x60, 0x00, 0, 0}, -1.0f}, // the bits do not fill the size
        {"sp78", 1, {0x2D}, -1.0f},
        {"fp88", 3, {0x01, 0x80, 0}, -1.0f},
        {"spg0", 2, {0x00, 0x10}, -1.0f}, // not a hexadecimal digit
        {"spA5", 2, {0x03, 0x20}, -1.0f}, // types are lower case
        {"flag", 1, {0x01}, -1.0f},
        {"hex_", 0, {}, 0.0f}, // nothing to decode
        {"sp78", 0, {0x2D, 0x80}, 0.0f},
    };
    for (const auto& entry : cases) {
        // The message names type and size, since a failure inside the loop would otherwise not
        // tell which case it was.
        EXPECT_FLOAT_EQ(SMCConvertValueToNumber(value(entry.type, entry.size, entry.bytes)),
                        entry.expected)
            << "'" << entry.type << "' size " << entry.size;
    }
}

TEST(SMC, OpenFailuresArePrinted) {
    // One fault for each stage of opening: the matching call, the search for the service, the
    // opening of it. SMCOpen returns 1 for all three, so only the printed text tells them apart.
    const struct {
        KRSMCFaults faults;
        const char* text;
    } cases[] = {
        {{.matchingResult = kIOReturnNoDevice},
         "Error: IOServiceGetMatchingServices() = e00002c0\n"},
        {{.noService = true}, "Error: no SMC found\n"},
        {{.openResult = kIOReturnNotPrivileged}, "Error: IOServiceOpen() = e00002c1\n"},
    };
    SMCTestMachine machine(SMCTestMachine::make(numberedKeys(1)));
    for (const auto& entry : cases) {
        machine.device->setFaults(entry.faults);
        testing::internal::CaptureStdout();
        EXPECT_EQ(SMCOpen(), 1u);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), entry.text);
    }
    // With the faults gone the same machine opens silently. The first close then succeeds and the
    // second finds no connection.
    machine.device->setFaults({});
    testing::internal::CaptureStdout();
    EXPECT_EQ(SMCOpen(), 0u);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(SMCClose(), kIOReturnSuccess);
    EXPECT_EQ(SMCClose(), kIOReturnNotOpen);
}

TEST(SMC, KeyInfoCacheHoldsTheFirstHundredKeys) {
    // One key more than the cache holds: K000 to K099 fill it and K100 is left over.
    SMCTestMachine machine(SMCTestMachine::make(numberedKeys(SMCKeyInfoCacheCapacity + 1)));
    ASSERT_EQ(SMCOpen(), 0u);
    // Entries left by an earlier read in the same process would take places and shift every count
    // below.
    ASSERT_EQ(g_keyInfoCacheCount, 0);

    SMCValue read;
    char key[5];
    for (int i = 0; i < SMCKeyInfoCacheCapacity; ++i) {
        std::snprintf(key, sizeof(key), "K%03d", i % 1000);
        ASSERT_EQ(SMCReadKey(key, read), kIOReturnSuccess);
    }
    EXPECT_EQ(g_keyInfoCacheCount, SMCKeyInfoCacheCapacity);

    // The 101st key is answered correctly but not cached: every read costs two calls.
    machine.device->calls = 0;
    ASSERT_EQ(SMCReadKey("K100", read), kIOReturnSuccess);
    EXPECT_FLOAT_EQ(SMCConvertValueToNumber(read), 100.0f);
    EXPECT_EQ(std::string(read.dataType), "ui16");
    EXPECT_EQ(g_keyInfoCacheCount, SMCKeyInfoCacheCapacity);
    ASSERT_EQ(SMCReadKey("K100", read), kIOReturnSuccess);
    // Two reads at two calls each. Had the first read stored the description, the total would be
    // three.
    EXPECT_EQ(machine.device->calls, 4);

    // A cached key costs one call, also after the connection was closed and opened again.
    SMCClose();
    // The count is reset only after the reopening, so the calls made by SMCOpen do not blur the
    // cost of the read.
    ASSERT_EQ(SMCOpen(), 0u);
    machine.device->calls = 0;
    ASSERT_EQ(SMCReadKey("K042", read), kIOReturnSuccess);
    EXPECT_EQ(machine.device->calls, 1);
    EXPECT_FLOAT_EQ(SMCConvertValueToNumber(read), 42.0f);
    EXPECT_EQ(g_keyInfoCacheCount, SMCKeyInfoCacheCapacity);
    SMCClose();
}

TEST(SMC, ReadsByIndexAndReportsFailedCalls) {
    SMCTestMachine machine(SMCTestMachine::make(numberedKeys(3)));
    ASSERT_EQ(SMCOpen(), 0u);
    SMCValue read;
    ASSERT_EQ(SMCReadKeyByIndex(2, read), kIOReturnSuccess);
    EXPECT_STREQ(read.key, "K001");
    EXPECT_FLOAT_EQ(SMCConvertValueToNumber(read), 1.0f);
    // The table has #KEY and three keys at indices 0 to 3, so 4 is the first index past its end.
    EXPECT_EQ(SMCReadKeyByIndex(4, read), kIOReturnError);
    EXPECT_EQ(SMCReadKeyByIndex(0xffffffff, read), kIOReturnError);

    // The fault is tied to the key, not to the way it is reached: reading by name and reading by
    // index 3 both return its code unchanged.
    machine.device->setFaults({.callFailures = {{"K002", kIOReturnNotPrivileged}}});
    EXPECT_EQ(SMCReadKey("K002", read), kIOReturnNotPrivileged);
    EXPECT_EQ(SMCReadKeyByIndex(3, read), kIOReturnNotPrivileged);

    // The status byte of a read is not examined; an unknown key reads as an empty value.
    machine.device->setFaults({.resultBytes = {{"K000", 0x85}}});
    ASSERT_EQ(SMCReadKey("K000", read), kIOReturnSuccess);
    ASSERT_EQ(SMCReadKey("ZZZZ", read), kIOReturnSuccess);
    // The same struct was just used for K000, so a size of 0 also shows that nothing of the
    // earlier read remains.
    EXPECT_EQ(read.dataSize, 0u);
    EXPECT_FLOAT_EQ(SMCConvertValueToNumber(read), 0.0f);
    SMCClose();

    // A read does not open a connection by itself; it reports that there is none.
    EXPECT_EQ(SMCReadKey("K001", read), kIOReturnNotOpen);
}
