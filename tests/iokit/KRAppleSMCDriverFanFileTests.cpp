/*
 * Sends SMC write requests to the driver and checks which file receives which text. DriverFiles
 * takes the place of sysfs: it serves the key table and the fan files from memory and records the
 * writes. Each test makes its own files and driver, sends keys through the write() helper, and
 * compares the recorded paths with the expected ones.
 */
#include "platform/iokit/KRAppleSMCDriver.h"

#include "platform/iokit/KRSMCKey.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// The driver's files as a map of paths to contents. The key table is the fan keys of a T2
// machine; key_at_index selects which one the key_at_index_* files show.
class DriverFiles : public KRSysfsAccess {
public:
    static inline const std::string Root = KRAppleSMCDriver::DefaultRoot;

    explicit DriverFiles(bool hwmon) {
        files[Root + "/key_count"] = std::to_string(keys.size());
        // The place of the fan files is all that differs between the two layouts, so it is all the
        // driver has to tell them apart.
        const std::string fans = hwmon ? Root + "/hwmon/hwmon3" : Root;
        for (const char* name : {"fan1_min", "fan2_min"}) {
            files[fans + "/" + std::string(name)] = "2000\n";
        }
    }

    bool exists(const std::string& path) override { return files.count(path) != 0; }

    bool read(const std::string& path, std::string& contents) override {
        const std::string file = path.substr(Root.size() + 1);
        // Reading a key takes two steps: write its index to key_at_index, then read the
        // key_at_index_* files, which answer for that index. The index is not checked, so it must
        // be below the key_count given.
        const auto& key = keys[selected];
        if (file == "key_at_index_name") {
            contents = key.first;
        } else if (file == "key_at_index_type") {
            contents = key.second.first;
        } else if (file == "key_at_index_data_length") {
            contents = std::to_string(key.second.second);
        } else if (!exists(path)) {
            return false;
        } else {
            contents = files[path];
        }
        return true;
    }

    bool write(const std::string& path, const std::string& contents) override {
        if (path == Root + "/key_at_index") {
            selected = std::stoul(contents);
        } else {
            // Recorded apart from files, so a write does not change what a later read returns.
            written[path] = contents;
        }
        return true;
    }

    std::vector<std::string> list(const std::string& folder) override {
        std::vector<std::string> names;
        for (const auto& [path, contents] : files) {
            // True for paths that start with the folder. A subfolder is named once for each file
            // below it, so hwmon3 is listed twice.
            if (path.rfind(folder + "/", 0) == 0) {
                const std::string rest = path.substr(folder.size() + 1);
                names.push_back(rest.substr(0, rest.find('/')));
            }
        }
        return names;
    }

    std::vector<std::pair<std::string, std::pair<std::string, int>>> keys = {
        {"F0Md", {"ui8 ", 1}}, {"F0Tg", {"flt ", 4}}, {"F1Mn", {"fpe2", 2}}, {"F1Ac", {"fpe2", 2}}};
    std::map<std::string, std::string> files;
    std::map<std::string, std::string> written;
    std::size_t selected = 0;
};

// Two results are involved: handle() must succeed as a call, while the SMC's own verdict on the
// key is in output.result and is returned for the test to judge. The bytes must fit into the
// request's buffer.
std::uint8_t write(KRAppleSMCDriver& smc, const char* key, std::vector<std::uint8_t> bytes) {
    SMCRequest input{};
    input.command = SMCCommandWrite;
    input.key = KRSMCKey::pack(key);
    input.keyInfo.dataSize = static_cast<std::uint32_t>(bytes.size());
    std::copy(bytes.begin(), bytes.end(), input.bytes);
    SMCRequest output{};
    EXPECT_EQ(smc.handle(input, output), kIOReturnSuccess);
    return output.result;
}

} // namespace

TEST(KRAppleSMCDriverFanFiles, OlderDriversTakeFanWritesOnTheDeviceNewerOnesUnderHwmon) {
    struct Layout {
        bool hwmon;
        std::map<std::string, std::string> forced;
        std::map<std::string, std::string> automatic;
    };
    const std::string root = DriverFiles::Root;
    const std::string hwmon = root + "/hwmon/hwmon3";
    // Keys count fans from 0 and files from 1, so F0 keys reach fan1 and F1 keys fan2. Automatic
    // control is 0 in fan1_manual but 2 in pwm1_enable.
    const Layout layouts[] = {
        {false,
         {{root + "/fan1_manual", "1"},
          {root + "/fan1_output", "2000"},
          {root + "/fan2_min", "2000"}},
         {{root + "/fan1_manual", "0"}}},
        {true,
         {{hwmon + "/pwm1_enable", "1"},
          {hwmon + "/fan1_target", "2000"},
          {hwmon + "/fan2_min", "2000"}},
         {{hwmon + "/pwm1_enable", "2"}}},
    };
    for (const Layout& layout : layouts) {
        const auto files = std::make_shared<DriverFiles>(layout.hwmon);
        KRAppleSMCDriver smc(files);
        EXPECT_EQ(write(smc, "F0Md", {0x01}), SMCResultSuccess);
        // The "flt " type is a little-endian float: 0x44fa0000 is 2000.
        EXPECT_EQ(write(smc, "F0Tg", {0x00, 0x00, 0xfa, 0x44}), SMCResultSuccess);
        // The "fpe2" type is big-endian with two fraction bits: 0x1f40 is 8000, and 8000 / 4 =
        // 2000.
        EXPECT_EQ(write(smc, "F1Mn", {0x1f, 0x40}), SMCResultSuccess);
        // The measured speed cannot be set; the comparison below also shows that the refusal wrote
        // nothing.
        EXPECT_EQ(write(smc, "F1Ac", {0x1f, 0x40}), SMCResultNotWritable);
        EXPECT_EQ(files->written, layout.forced) << layout.hwmon;

        // Leaves only the return to automatic control for the next comparison.
        files->written.clear();
        EXPECT_EQ(write(smc, "F0Md", {0x00}), SMCResultSuccess);
        EXPECT_EQ(files->written, layout.automatic) << layout.hwmon;
    }
}

TEST(KRAppleSMCDriverFanFiles, NegativeAndAbsurdSpeedsAreRefused) {
    const auto files = std::make_shared<DriverFiles>(true);
    KRAppleSMCDriver smc(files);
    // A float beyond an integer's range has no defined conversion in C++, so the range must be
    // checked on the float, before converting it to the text of a speed.
    for (const float speed : {-5.0f, 3.4e38f, 70000.0f}) {
        std::vector<std::uint8_t> bytes(4);
        std::memcpy(bytes.data(), &speed, 4);
        EXPECT_EQ(write(smc, "F0Tg", bytes), SMCResultError) << speed;
    }
    EXPECT_TRUE(files->written.empty());
}
