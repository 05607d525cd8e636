/*
 * Checks how KRMachineProfile turns JSON into a profile and what it refuses. The parameterised
 * test holds each shipped profile against the key table of the same model, key by key. The others
 * pass small JSON values to fromJSON, or awkward files to load, and compare the whole error text,
 * so a reworded message has to be changed here too. The last one covers the choice of a profile
 * through an environment variable.
 */
#include "platform/iokit/KRMachineProfile.h"
#include "tests/support/KRTestKeyTables.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

const std::string Source = KELVARA_SOURCE_DIR;

} // namespace

// The parameter is a model name, which picks both the key table and the profile file.
class ProfilesFromRealKeyTables : public testing::TestWithParam<std::string> {};

TEST_P(ProfilesFromRealKeyTables, HoldEveryKeyOfTheTable) {
    const std::string name = GetParam();
    const auto table = KRTestKeyTables::read(name);
    // A table that was missing or cut short would otherwise leave little or nothing to compare.
    ASSERT_GT(table.size(), 600u);
    std::string error;
    const auto profile =
        KRMachineProfile::load(Source + "/resources/machines/" + name + ".json", error);
    ASSERT_TRUE(profile) << error;
    EXPECT_EQ(profile->name, name);
    EXPECT_EQ(profile->identity.value("model", std::string()), name);
    // Fatal, because the loop below uses one index for both lists. The keys must also stand in the
    // same order as in the table.
    ASSERT_EQ(profile->keys.size(), table.size());
    std::size_t publicKeys = 0;
    for (std::size_t i = 0; i < table.size(); ++i) {
        const auto& key = profile->keys[i];
        EXPECT_EQ(key.name, table[i].name);
        EXPECT_EQ(key.type, table[i].type) << key.name;
        EXPECT_EQ(key.size, table[i].size) << key.name;
        EXPECT_EQ(key.hidden, table[i].hidden) << key.name;
        publicKeys += table[i].hidden ? 0 : 1;
    }
    // keys holds hidden and public keys alike, while table has the public ones alone.
    ASSERT_EQ(profile->table.size(), publicKeys);
    // "#KEY" counts the key table, big-endian.
    const auto& count = profile->keys[profile->indexOfKey(0x234b4559)];
    // The two low bytes of the value are enough for these tables: 02 bc, for example, is 2 * 256 +
    // 188 = 700.
    EXPECT_EQ((count.bytes[2] << 8) | count.bytes[3], static_cast<int>(publicKeys));
    // 0x464e756d is "FNum" in ASCII; its first byte must agree with the number of fans the profile
    // describes.
    const auto& fans = profile->keys[profile->indexOfKey(0x464e756d)];
    EXPECT_EQ(fans.bytes[0], profile->fans.size());
}

// GoogleTest takes only letters, digits and underscores in these names, so a model such as
// "MacBookPro15,1" cannot be used as it is.
INSTANTIATE_TEST_SUITE_P(Machines, ProfilesFromRealKeyTables,
                         testing::ValuesIn(KRTestKeyTables::models()),
                         [](const auto& info) { return KRTestKeyTables::testName(info.param); });

TEST(KRMachineProfile, ShippedProfilesLoad) {
    for (const char* name : {"MacBookPro15,1", "MacBookPro17,1"}) {
        std::string error;
        const auto profile =
            KRMachineProfile::load(Source + "/resources/machines/" + name + ".json", error);
        ASSERT_TRUE(profile) << error;
        EXPECT_EQ(profile->fans.empty(), false);
    }
}

TEST(KRMachineProfile, RefusesBrokenProfiles) {
    // Builds a valid "TC0P" entry and lays the given fields over it, so that a case spells out
    // just the field it breaks.
    const auto key = [](nlohmann::json fields) {
        nlohmann::json entry = {{"key", "TC0P"}, {"type", "sp78"}, {"size", 2}};
        // key({}) arrives here as null rather than as an empty object, and update would throw on
        // it.
        if (fields.is_object()) {
            entry.update(fields);
        }
        return entry;
    };
    // Each case breaks one rule, so that the expected message is the one reported. "2d8" has an
    // odd number of digits, while "zz80" has the right length but the wrong characters. The bad
    // core stands second in its list to show that the message gives the element's index.
    const struct {
        nlohmann::json json;
        const char* error;
    } cases[] = {
        {nlohmann::json::array(), "a profile is a JSON object"},
        {{{"keys", nlohmann::json::array()}}, "the profile has no \"name\""},
        {{{"name", "X"}}, "the profile has no \"keys\" array"},
        {{{"name", "X"}, {"keys", {key({}), key({})}}}, "key TC0P appears twice"},
        {{{"name", "X"}, {"keys", {key({{"size", 33}})}}}, "key 0 (TC0P): size above 32 bytes"},
        {{{"name", "X"}, {"keys", {key({{"key", "TC0"}})}}},
         "key 0: key and type must be four printable characters"},
        {{{"name", "X"}, {"keys", {key({{"value", "2d8"}})}}},
         "key 0 (TC0P): value must be at most size bytes of hexadecimal"},
        {{{"name", "X"}, {"keys", {key({{"value", "zz80"}})}}},
         "key 0 (TC0P): value is not hexadecimal"},
        {{{"name", "X"}, {"keys", nlohmann::json::array()}, {"fans", {{{"minimum", 9}}}}},
         "fan 0: needs \"minimum\" and \"maximum\""},
        {{{"name", "X"},
          {"keys", nlohmann::json::array()},
          {"faults", {{"resultBytes", {{"TC0P", 300}}}}}},
         "bad entry \"TC0P\" in \"faults.resultBytes\""},
        // Every field the programs read has its type checked, so none of them throws later.
        {{{"name", 7}, {"keys", nlohmann::json::array()}}, "\"name\" is not a string"},
        {{{"name", "X"}, {"keys", {key({{"value", 2880}})}}},
         "key 0 (TC0P): \"value\" is not a string"},
        {{{"name", "X"},
          {"keys", nlohmann::json::array()},
          {"fans", {{{"minimum", 1}, {"maximum", 2}, {"description", 3}}}}},
         "fan 0: \"description\" is not a string"},
        {{{"name", "X"}, {"keys", nlohmann::json::array()}, {"identity", {{"machine_name", 13}}}},
         "\"identity.machine_name\" is not a string"},
        {{{"name", "X"}, {"keys", nlohmann::json::array()}, {"identity", "MacBook"}},
         "\"identity\" is not an object"},
        {{{"name", "X"},
          {"keys", nlohmann::json::array()},
          {"identity", {{"cores", {{{"id", 0}}, {{"id", "1"}}}}}}},
         "\"identity.cores[1].id\" is not an integer"},
        {{{"name", "X"}, {"keys", nlohmann::json::array()}, {"identity", {{"graphics", {7}}}}},
         "\"identity.graphics[0]\" is not an object"},
        {{{"name", "X"},
          {"keys", nlohmann::json::array()},
          {"identity", {{"battery", {{"max_capacity", 1e300}}}}}},
         "\"identity.battery.max_capacity\" is not an integer"},
        {{{"name", "X"},
          {"keys", nlohmann::json::array()},
          {"identity", {{"disk", {{"removable", "no"}}}}}},
         "\"identity.disk.removable\" is not a boolean"},
        {{{"name", "X"}, {"keys", nlohmann::json::array()}, {"hid", {{"type", 0}}}},
         "\"hid\" is not an array"},
        {{{"name", "X"},
          {"keys", nlohmann::json::array()},
          {"hid", {{{"type", 0}, {"value", "51"}}}}},
         "\"hid[0].value\" is not a number"},
    };
    for (const auto& entry : cases) {
        std::string error;
        EXPECT_FALSE(KRMachineProfile::fromJSON(entry.json, error)) << entry.json.dump();
        // The whole text is compared, as it has to name the exact place of the fault in the
        // profile.
        EXPECT_EQ(error, entry.error);
    }
}

TEST(KRMachineProfile, RefusesDeepNestingBeforeCopyingOrPrintingIt) {
    // The library parses such text without recursion, but copying or dumping the value recurses
    // once per level, and 100000 levels can exhaust the stack. For the same reason the value is
    // not printed when a check below fails.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    const auto profile = nlohmann::json::parse(
        R"({"name": "X", "keys": [], "identity": {"model": "X", "extra": )" + deep + "}}");
    std::string error;
    EXPECT_FALSE(KRMachineProfile::fromJSON(profile, error));
    EXPECT_EQ(error, "\"identity\" is nested more than 64 levels deep");
}

TEST(KRMachineProfile, ReadsOnlyARegularFileOfAFewMiB) {
    // The variable must be set, since a std::string cannot be made from null. The folder must not
    // hold these names yet, or mkfifo and symlink fail.
    const std::string folder = std::getenv("KELVARA_TEST_HOME");
    const std::string fifo = folder + "/fifo.json";
    const std::string zero = folder + "/zero.json";
    const std::string large = folder + "/large.json";
    // Opening a FIFO to read normally blocks until a writer comes, so a loader that did not look
    // at the file type could hang here.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Reading /dev/zero never reaches an end, and its size says nothing about that.
    ASSERT_EQ(::symlink("/dev/zero", zero.c_str()), 0);
    {
        std::ofstream file(large);
        file << R"({"name": "X", "keys": [], "padding": ")";
    }
    // truncate grows the file to 8 MiB by adding zero bytes, which puts it above the limit without
    // writing them out.
    ASSERT_EQ(::truncate(large.c_str(), 8 * 1024 * 1024), 0);
    for (const auto& [path, reason] : {std::pair{fifo, "not a regular file"},
                                       {zero, "not a regular file"},
                                       {large, "larger than 4 MiB"}}) {
        std::string error;
        EXPECT_FALSE(KRMachineProfile::load(path, error)) << path;
        EXPECT_EQ(error, "cannot read machine profile " + path + ": " + reason);
    }
}

TEST(KRMachineProfile, ReadsFaultSwitches) {
    std::string error;
    const auto profile = KRMachineProfile::fromJSON({{"name", "X"},
                                                     {"keys", nlohmann::json::array()},
                                                     {"faults",
                                                      {{"open", "0xe00002c1"},
                                                       {"noService", true},
                                                       {"callFailures", {{"TC0P", "0xe00002bc"}}},
                                                       {"dataSizes", {{"F0ID", 4096}}}}}},
                                                    error);
    ASSERT_TRUE(profile) << error;
    // The codes are given as hexadecimal strings, which JSON numbers cannot express. 0xe00002c1 is
    // above 0x7fffffff, so it has to end up as a negative IOReturn.
    EXPECT_EQ(profile->faults.openResult, kIOReturnNotPrivileged);
    EXPECT_TRUE(profile->faults.noService);
    EXPECT_EQ(profile->faults.callFailures.at("TC0P"), kIOReturnError);
    // The fault is kept although the profile has no key "F0ID" and 4096 is far above the 32 bytes
    // a key may have: fault sizes are not held to the limits for keys.
    EXPECT_EQ(profile->faults.dataSizes.at("F0ID"), 4096u);
}

TEST(KRMachineProfile, SelectionFollowsTheEnvironment) {
    setenv("KELVARA_MACHINE", "MacBookPro15,1", 1);
    EXPECT_EQ(KRMachineProfile::selectedName(), "MacBookPro15,1");
    const auto profile = KRMachineProfile::selected();
    ASSERT_TRUE(profile);
    EXPECT_EQ(profile->name, "MacBookPro15,1");
    // A name that is already a path comes back unchanged instead of being looked up among the
    // profiles.
    EXPECT_EQ(KRMachineProfile::pathForName("/tmp/x.json"), "/tmp/x.json");
    unsetenv("KELVARA_MACHINE");
    // Checked last, as it needs the variable gone: without it the choice falls back to
    // DefaultName.
    EXPECT_EQ(KRMachineProfile::selectedName(), KRMachineProfile::DefaultName);
}
