/*
 * Feeds SMC requests to KRAppleSMCDriver over an in-memory set of attribute files and checks both
 * the replies and what was written back. Each test builds a Driver, which shares one FakeDriver
 * with the object under test, so a test can change the files between two requests. The fake keeps
 * a selected index: a write to key_at_index changes what the key files show on later reads. Writes
 * to other files are recorded by name, for the tests to look up.
 */
#include "platform/iokit/KRAppleSMCDriver.h"

#include "platform/iokit/KRSMCKey.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// Stands in for the applesmc driver's attribute files: writing an index to key_at_index
// selects the key whose name, type, length and data the other files then show.
class FakeDriver : public KRSysfsAccess {
public:
    // data holds the raw value bytes, and its size is what key_at_index_data_length reports.
    struct Key {
        std::string name;
        std::string type;
        std::string data;
    };

    static inline const std::string Root = "/sys/devices/platform/applesmc.768";

    bool exists(const std::string& path) override { return path == Root + "/key_count" && present; }

    bool read(const std::string& path, std::string& contents) override {
        ++reads;
        // rfind with position 0 is a prefix test: a path outside Root fails like an unreadable
        // file and leaves contents untouched.
        if (failReads || path.rfind(Root + "/", 0) != 0) {
            return false;
        }
        const std::string file = path.substr(Root.size() + 1);
        if (file == "key_count") {
            contents = std::to_string(keys.size()) + "\n";
            return true;
        }
        // key_count is answered above, so it can be read whatever is selected. With four keys,
        // index 4 makes every other file fail.
        if (selected >= keys.size()) {
            return false;
        }
        const Key& key = keys[selected];
        if (file == "key_at_index_name") {
            contents = key.name + "\n";
        } else if (file == "key_at_index_type") {
            contents = key.type + "\n";
        } else if (file == "key_at_index_data_length") {
            contents = std::to_string(key.data.size()) + "\n";
        } else if (file == "key_at_index_data") {
            // Binary, so no newline is added: "TC0P" gives exactly the bytes 2d 80.
            contents = key.data;
        } else {
            return false;
        }
        return true;
    }

    bool write(const std::string& path, const std::string& contents) override {
        const std::string file = path.substr(Root.size() + 1);
        if (file == "key_at_index") {
            selected = std::stoul(contents);
            return true;
        }
        // Kept under the bare file name, so a test can check both which file was chosen and its
        // text.
        written[file] = contents;
        return true;
    }

    // The value of "#KEY" is a big-endian 4, the number of entries here. The explicit lengths keep
    // the zero bytes, at which a plain literal would end.
    std::vector<Key> keys = {
        {"#KEY", "ui32", std::string("\0\0\0\4", 4)},
        {"F0Ac", "fpe2", std::string("\x1f\x40", 2)},
        {"F0Mn", "fpe2", std::string("\x12\xc0", 2)},
        {"TC0P", "sp78", std::string("\x2d\x80", 2)},
    };
    std::size_t selected = 0;
    std::map<std::string, std::string> written;
    bool present = true;
    bool failReads = false;
    int reads = 0;
};

struct Driver {
    Driver() : files(std::make_shared<FakeDriver>()), smc(files) {}

    // expected is the return code of the call itself; the SMC's own verdict is in the result field
    // of the returned reply. bytes must fit the request's value array, since the copy has no
    // bound.
    SMCRequest send(SMCCommand command, const char* key, std::uint32_t index = 0,
                    std::vector<std::uint8_t> bytes = {}, IOReturn expected = kIOReturnSuccess) {
        SMCRequest input{};
        input.command = command;
        input.key = KRSMCKey::pack(key);
        input.data32 = index;
        input.keyInfo.dataSize = static_cast<std::uint32_t>(bytes.size());
        std::copy(bytes.begin(), bytes.end(), input.bytes);
        SMCRequest output{};
        EXPECT_EQ(smc.handle(input, output), expected) << key;
        return output;
    }

    // Declared before smc because members are built in this order, and smc takes the pointer.
    std::shared_ptr<FakeDriver> files;
    KRAppleSMCDriver smc;
};

} // namespace

TEST(KRAppleSMCDriver, WalksTheKeyTableThroughTheSelectedIndex) {
    Driver driver;
    EXPECT_TRUE(KRAppleSMCDriver::isAvailable(*driver.files));

    // Indexes start at 0, so 3 is the last of four keys. Index 4 is answered with a result code
    // while the call still succeeds.
    const SMCRequest third = driver.send(SMCCommandKeyAtIndex, "", 3);
    EXPECT_EQ(third.result, SMCResultSuccess);
    EXPECT_EQ(KRSMCKey::unpack(third.key), "TC0P");
    EXPECT_EQ(driver.send(SMCCommandKeyAtIndex, "", 4).result, SMCResultKeyNotFound);

    const SMCRequest info = driver.send(SMCCommandKeyInfo, "F0Ac");
    EXPECT_EQ(info.keyInfo.dataSize, 2u);
    EXPECT_EQ(KRSMCKey::unpack(info.keyInfo.dataType), "fpe2");

    // Reading a key selects its index first, whatever was selected before.
    driver.files->selected = 0;
    const SMCRequest value = driver.send(SMCCommandRead, "TC0P");
    EXPECT_EQ(value.bytes[0], 0x2d);
    EXPECT_EQ(value.bytes[1], 0x80);
    EXPECT_EQ(driver.send(SMCCommandRead, "ZZZZ").result, SMCResultKeyNotFound);
}

TEST(KRAppleSMCDriver, FanWritesGoToTheDriversFanFiles) {
    Driver driver;
    // fpe2 has two fraction bits: 0x3e80 is 16000, and 16000 / 4 gives 4000 rpm. Fan 0 of the key
    // names is fan1 in the file names.
    EXPECT_EQ(driver.send(SMCCommandWrite, "F0Mn", 0, {0x3e, 0x80}).result, SMCResultSuccess);
    EXPECT_EQ(driver.files->written["fan1_min"], "4000");
    EXPECT_EQ(driver.send(SMCCommandWrite, "TC0P", 0, {0x10, 0x00}).result, SMCResultNotWritable);
    EXPECT_EQ(driver.send(SMCCommandWrite, "F0Mn", 0, {0x3e}).result, SMCResultBadSize);
    // Still the one file from the first write: neither refused write reached the files.
    EXPECT_EQ(driver.files->written.size(), 1u);
}

TEST(KRAppleSMCDriver, UnreadableFilesFailTheCall) {
    Driver driver;
    driver.files->failReads = true;
    // A file that cannot be read fails the whole call, unlike an unknown key, which is a result
    // code in a successful reply.
    driver.send(SMCCommandKeyInfo, "TC0P", 0, {}, kIOReturnError);
    // Once the files answer again, the key table is read.
    driver.files->failReads = false;
    EXPECT_EQ(driver.send(SMCCommandKeyInfo, "TC0P").result, SMCResultSuccess);
    driver.files->present = false;
    EXPECT_FALSE(KRAppleSMCDriver::isAvailable(*driver.files));
}
