#include "platform/iokit/KRMachineProfile.h"
#include "tests/support/KRTestKeyTables.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const std::string Source = KELVARA_SOURCE_DIR;

} // namespace

class ProfilesFromRealKeyTables : public testing::TestWithParam<std::string> {};

TEST_P(ProfilesFromRealKeyTables, HoldEveryKeyOfTheTable) {
    const std::string name = GetParam();
    const auto table = KRTestKeyTables::read(name);
    ASSERT_GT(table.size(), 600u);
    std::string error;
    const auto profile =
        KRMachineProfile::load(Source + "/resources/machines/" + name + ".json", error);
    ASSERT_TRUE(profile) << error;
    EXPECT_EQ(profile->name, name);
    EXPECT_EQ(profile->identity.value("model", std::string()), name);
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
    ASSERT_EQ(profile->table.size(), publicKeys);
    // "#KEY" counts the key table, big-endian.
    const auto& count = profile->keys[profile->indexOfKey(0x234b4559)];
    EXPECT_EQ((count.bytes[2] << 8) | count.bytes[3], static_cast<int>(publicKeys));
    const auto& fans = profile->keys[profile->indexOfKey(0x464e756d)];
    EXPECT_EQ(fans.bytes[0], profile->fans.size());
}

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
    const auto key = [](nlohmann::json fields) {
        nlohmann::json entry = {{"key", "TC0P"}, {"type", "sp78"}, {"size", 2}};
        if (fields.is_object()) {
            entry.update(fields);
        }
        return entry;
    };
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
    };
    for (const auto& entry : cases) {
        std::string error;
        EXPECT_FALSE(KRMachineProfile::fromJSON(entry.json, error)) << entry.json.dump();
        EXPECT_EQ(error, entry.error);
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
    EXPECT_EQ(profile->faults.openResult, kIOReturnNotPrivileged);
    EXPECT_TRUE(profile->faults.noService);
    EXPECT_EQ(profile->faults.callFailures.at("TC0P"), kIOReturnError);
    EXPECT_EQ(profile->faults.dataSizes.at("F0ID"), 4096u);
}

TEST(KRMachineProfile, SelectionFollowsTheEnvironment) {
    setenv("KELVARA_MACHINE", "MacBookPro15,1", 1);
    EXPECT_EQ(KRMachineProfile::selectedName(), "MacBookPro15,1");
    const auto profile = KRMachineProfile::selected();
    ASSERT_TRUE(profile);
    EXPECT_EQ(profile->name, "MacBookPro15,1");
    EXPECT_EQ(KRMachineProfile::pathForName("/tmp/x.json"), "/tmp/x.json");
    unsetenv("KELVARA_MACHINE");
    EXPECT_EQ(KRMachineProfile::selectedName(), KRMachineProfile::DefaultName);
}
