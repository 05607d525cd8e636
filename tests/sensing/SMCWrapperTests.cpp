/*
 * Checks the wrapper that turns SMC keys into sensor objects: key enumeration, number and string
 * reads, fan limits, failure reports and the shared connection. A test first sets up an
 * SMCTestMachine, then creates an SMCWrapper and compares its answers with the key table; no test
 * opens the connection itself, because a living wrapper holds it open. Most tests use small
 * hand-written tables, while the parameterised one at the end runs discovery over real ones.
 * Failures reach a RecordingDelegate as messages, in the order they happen.
 */
#include "core/sensing/SMCWrapper.h"

#include "SMCTestDevice.h"
#include "core/sensing/SMC.h"
#include "tests/support/KRTestKeyTables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace {

// Collects the error texts in order and checks on the way that each error carries code 1, so tests
// only need to compare the texts.
class RecordingDelegate : public SMCWrapperDelegate {
public:
    void smcReadValueFailedWithError(const KRError& error) override {
        messages.append(error.localizedDescription());
        EXPECT_EQ(error.code(), 1);
    }
    QStringList messages;
};

// The value is the key's bytes in hexadecimal. The size is given separately and may exceed them:
// F0ID states 16 but lists 15 bytes.
nlohmann::json key(const char* name, const char* type, int size, const char* value) {
    return {{"key", name}, {"type", type}, {"size", size}, {"value", value}};
}

// A machine with two fans and one sensor key of each kind, plus keys that must be left out.
std::shared_ptr<const KRMachineProfile> smallMachine(const char* fanCount = "02") {
    // The count 0x0e covers the 14 entries. Fan speeds are fpe2, so 0x12c0 = 4800 / 4 = 1200 and
    // 0x5dc0 = 24000 / 4 = 6000, the same limits as in the fan list. F0ID has four leading zero
    // bytes before the text "Left Side". fanCount is the single byte of FNum in hexadecimal, so
    // "02" means two fans.
    return SMCTestMachine::make(
        {key("#KEY", "ui32", 4, "0000000e"), key("F0Ac", "fpe2", 2, "1f40"),
         key("F0ID", "{fds", 16, "000000004c65667420536964650000"), key("F0Mn", "fpe2", 2, "12c0"),
         key("F0Mx", "fpe2", 2, "5dc0"), key("F1Ac", "fpe2", 2, "1f40"),
         key("F1ID", "{fds", 16, "0102030420"), key("FNum", "ui8 ", 1, fanCount),
         key("IC0R", "sp5a", 2, "0c00"), key("PC0C", "sp78", 2, "0a80"),
         key("TC0P", "sp78", 2, "2d80"), key("TX0P", "si8 ", 1, "ff"),
         key("VD0R", "sp5a", 2, "3066"), key("XYZW", "flag", 1, "01")},
        {{{"minimum", 1200}, {"maximum", 6000}}, {{"minimum", 1200}, {"maximum", 6000}}});
}

} // namespace

TEST(SMCWrapper, BuildsTheRawListFansFirst) {
    SMCTestMachine machine(smallMachine());
    SMCWrapper smc;
    const auto delegate = std::make_shared<RecordingDelegate>();
    smc.setDelegate(delegate);

    // Only keys starting with I, P, T or V come through, in table order. The # and F keys and XYZW
    // are dropped by their first letter, TX0P by its value.
    EXPECT_EQ(smc.getAllSensorKeys(), QStringList({"IC0R", "PC0C", "TC0P", "VD0R"}));
    const auto sensors = smc.getAllSensors();
    // Two fans and the four sensor keys.
    ASSERT_EQ(sensors.size(), 6u);

    // A fan's key is its number counted from 0, as text. Its name is built from the F0ID bytes
    // without those below 0x21, so the blank goes too and "Left Side" becomes "LeftSide".
    EXPECT_EQ(sensors[0]->key(), "0");
    EXPECT_EQ(sensors[0]->name(), "LeftSide");
    EXPECT_EQ(sensors[0]->fullName(), "LeftSide");
    EXPECT_EQ(sensors[0]->type(), KRSensorTypeFan);
    EXPECT_EQ(sensors[0]->group(), KRSensorGroupFan);
    EXPECT_EQ(sensors[0]->minLimitValue(), 1200);
    EXPECT_EQ(sensors[0]->maxLimitValue(), 6000);
    EXPECT_EQ(sensors[1]->key(), "1");
    EXPECT_EQ(sensors[1]->name(), "Fan 2"); // only bytes below 0x21

    const struct {
        const char* key;
        KRSensorType type;
        double value;
        double maxLimit;
    } expected[] = {
        {"IC0R", KRSensorTypeCurrent, 3.0, 0},
        {"PC0C", KRSensorTypePower, 10.5, 0},
        {"TC0P", KRSensorTypeTemperature, 45.5, 110},
        {"VD0R", KRSensorTypeVoltage, 12.099609375, 0},
    };
    // The two fans come first, so sensor i of the expected list is at i + 2. Values follow from
    // the table: IC0R is 0x0c00 = 3072 / 1024 = 3 and PC0C is 0x0a80 = 2688 / 256 = 10.5. Only the
    // temperature gets an upper limit.
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const auto& sensor = sensors[i + 2];
        EXPECT_EQ(sensor->key(), expected[i].key);
        EXPECT_EQ(sensor->name(), expected[i].key);
        EXPECT_EQ(sensor->type(), expected[i].type);
        EXPECT_FLOAT_EQ(sensor->value(), expected[i].value);
        EXPECT_EQ(sensor->minLimitValue(), 0);
        EXPECT_EQ(sensor->maxLimitValue(), expected[i].maxLimit);
        EXPECT_EQ(sensor->group(), KRSensorGroupOther);
        EXPECT_EQ(sensor->platform(), KRSensorPlatformAll);
        EXPECT_EQ(sensor->sourceType(), KRSensorSourceSMC);
        EXPECT_TRUE(sensor->isUnknownSensor());
    }
    // TX0P decodes to exactly -1 and was left out without a report; the fan's empty ID was.
    EXPECT_EQ(delegate->messages, QStringList());
}

TEST(SMCWrapper, ReportsFailuresAndReadsKeysByTheirFirstFourCharacters) {
    SMCTestMachine machine(smallMachine());
    SMCWrapper smc;
    const auto delegate = std::make_shared<RecordingDelegate>();
    smc.setDelegate(delegate);

    // The byte 0xff in an si8 is truly -1, which cannot be told from a failed conversion, so the
    // result is empty and a report follows.
    EXPECT_FALSE(smc.rawValueByKey("TX0P"));
    EXPECT_FLOAT_EQ(*smc.rawValueByKey("TC0Pxyz"), 45.5);
    // The fallback of -2 tells an empty result from a real 0: the unknown key reads as zero bytes,
    // and those convert to 0.
    EXPECT_FLOAT_EQ(smc.rawValueByKey("FNu").value_or(-2), 0.0); // "FNu\0" is an empty key
    EXPECT_EQ(smc.rawStringValueByKey("F0ID"), "LeftSide");
    // For the same kind of unknown key, a string read gives a null string and a report, whereas
    // the number read above gives 0 without one.
    EXPECT_TRUE(smc.rawStringValueByKey("NONE").isNull());

    machine.device->setFaults({.callFailures = {{"VD0R", kIOReturnError}}});
    EXPECT_FALSE(smc.rawValueByKey("VD0R"));
    // F1ID holds nothing printable, so the name falls back to the number plus one. This adds no
    // message to the list below.
    EXPECT_EQ(smc.descriptionOfFan(1), "Fan 2");

    // The order is that of the calls above. The type keeps its trailing blank, hence the two
    // blanks after "si8".
    EXPECT_EQ(delegate->messages,
              QStringList({"[SMCWrapper] Convert (TX0P) failed: val:si8  size-1",
                           "[SMCWrapper] Read (NONE) failed", "[SMCWrapper] Read (VD0R) failed"}));
}

TEST(SMCWrapper, FanNumbersBeyondTheKeyTableAreNeverRead) {
    // A garbage fan count cannot index past the twenty fan key characters.
    SMCTestMachine machine(smallMachine("c8"));
    SMCWrapper smc;
    // The byte 0xc8 is 200 and is cut down to the maximum.
    EXPECT_EQ(smc.numberOfFans(), SMCWrapper::MaximumFans);
    // From here on any call to the device would be counted, so the zero below proves that numbers
    // out of range are refused before a key is built.
    machine.device->calls = 0;
    EXPECT_EQ(smc.speedOfFan(20), 0);
    EXPECT_EQ(smc.safeMaximumSpeedOfFan(1000), 0);
    EXPECT_EQ(smc.descriptionOfFan(25), "Fan 26");
    // For a fan the key text is parsed as a number, and both ends of the range are checked: "21"
    // is too large and "-1" is below zero.
    EXPECT_EQ(smc.getSensorValueByKey("21", KRSensorTypeFan), 0.0);
    EXPECT_EQ(smc.getSensorValueByKey("-1", KRSensorTypeFan), 0.0);
    EXPECT_EQ(machine.device->calls, 0);

    // The speed expected here is the fan's minimum of 1200, not the 2000 that F0Ac holds in the
    // table.
    EXPECT_EQ(smc.getSensorValueByKey("0", KRSensorTypeFan), 1200.0);
    EXPECT_EQ(smc.getSensorValueByKey("TC0P", KRSensorTypeTemperature), 45.5);
    // All twenty permitted fans are listed, even though the table has keys for only two.
    EXPECT_EQ(smc.getAllSensors().size(), 20u + 4u);
}

TEST(SMCWrapper, AbsurdDataSizesNeverReadPastTheValue) {
    SMCTestMachine machine(smallMachine());
    // The three sizes lead to different results. The string read still finds its text, a one-byte
    // count claiming 64 bytes does not decode and leaves no fans, and the sp78 value fails because
    // it needs exactly two bytes.
    machine.device->setFaults({.dataSizes = {{"F0ID", 4096}, {"FNum", 64}, {"TC0P", 0xffffffff}}});
    SMCWrapper smc;
    EXPECT_EQ(smc.rawStringValueByKey("F0ID"), "LeftSide");
    EXPECT_EQ(smc.numberOfFans(), 0u);
    EXPECT_FALSE(smc.rawValueByKey("TC0P"));
}

TEST(SMCWrapper, EmptyKeyTableIsEnumeratedAgain) {
    SMCTestMachine machine(
        SMCTestMachine::make(nlohmann::json::array({key("#KEY", "ui32", 4, "00000000")})));
    SMCWrapper smc;
    EXPECT_TRUE(smc.getAllSensorKeys().isEmpty());
    // An empty key list does not count as a finished enumeration, so getAllSensors must ask the
    // device again, which the call count shows.
    machine.device->calls = 0;
    EXPECT_TRUE(smc.getAllSensors().empty());
    EXPECT_GT(machine.device->calls, 0);
    EXPECT_TRUE(smc.cachedAllSensorKeys().isEmpty());
}

// Key descriptions are cached for the process, so each broken count is a test of its own.
TEST(SMCWrapper, NegativeKeyCountWalksNothing) {
    // 0xfe00 as sp78 is -512 / 256 = -2. TC0P is in the table so that a walk that ignored the sign
    // would find it.
    SMCTestMachine negative(
        SMCTestMachine::make({key("#KEY", "sp78", 2, "fe00"), key("TC0P", "sp78", 2, "2d80")}));
    EXPECT_TRUE(SMCWrapper().getAllSensorKeys().isEmpty());
}

TEST(SMCWrapper, HugeKeyCountEndsTheWalk) {
    // The count reads as 4294967295 while the table has two entries. TC0P must still be found, and
    // the bound below keeps the number of device calls near 65535.
    SMCTestMachine huge(
        SMCTestMachine::make({key("#KEY", "ui32", 4, "ffffffff"), key("TC0P", "sp78", 2, "2d80")}));
    SMCWrapper smc;
    EXPECT_EQ(smc.getAllSensorKeys(), QStringList({"TC0P"}));
    EXPECT_LE(huge.device->calls, 65535 + 10);
}

TEST(SMCWrapper, ConnectionLivesWhileAnyWrapperDoes) {
    SMCTestMachine machine(smallMachine());
    auto first = std::make_unique<SMCWrapper>();
    {
        // This second wrapper ends with the block. The read after it shows that its end did not
        // close the connection the first one uses.
        SMCWrapper second;
        EXPECT_TRUE(second.rawValueByKey("TC0P"));
    }
    EXPECT_TRUE(first->rawValueByKey("TC0P"));
    // The last wrapper is gone, so a direct read must now find the connection closed.
    first.reset();
    SMCValue read;
    EXPECT_EQ(SMCReadKey("TC0P", read), kIOReturnNotOpen);

    // Wrappers made and released on other threads never close the connection under a live one.
    SMCWrapper reader;
    // Atomic because four threads read it while this one writes it.
    std::atomic<bool> stop{false};
    std::vector<std::thread> churn;
    for (int i = 0; i < 4; ++i) {
        // Each thread keeps creating and destroying a wrapper while the reader above lives through
        // the whole run, so the number of wrappers never falls to zero.
        churn.emplace_back([&stop] {
            while (!stop) {
                SMCWrapper passing;
            }
        });
    }
    // Failures are counted and checked once after the joins. Leaving the test early would destroy
    // threads that can still be joined, which ends the program.
    int failures = 0;
    for (int i = 0; i < 2000; ++i) {
        failures += reader.rawValueByKey("TC0P") ? 0 : 1;
    }
    // Must come before the joins, since the threads run until they see it.
    stop = true;
    for (auto& thread : churn) {
        thread.join();
    }
    EXPECT_EQ(failures, 0);
}

// Discovery on the machines built from real key tables: fans first, then every sensor key of
// the table in table order, less the keys whose values do not decode.
class SMCWrapperOnRealKeyTables : public testing::TestWithParam<std::string> {};

TEST_P(SMCWrapperOnRealKeyTables, DiscoversFansThenSensorKeysInTableOrder) {
    const auto profile = SMCTestMachine::shipped(GetParam());
    ASSERT_TRUE(profile);
    SMCTestMachine machine(profile);
    // One real key made undecodable by the size it reports.
    const std::string broken = "TC0P";
    // TC0P must then be missing from the result on every machine whose table has it, because its
    // value no longer decodes.
    machine.device->setFaults({.dataSizes = {{broken, 3}}});

    QStringList expected;
    // The table holds positions in the key list, so this loop follows the order in which the
    // device numbers its keys. Kept are the names that start with T, V, P or I, apart from the
    // broken one.
    for (const std::size_t position : profile->table) {
        const auto& entry = profile->keys[position];
        if (std::string("TVPI").find(entry.name[0]) != std::string::npos && entry.name != broken) {
            expected.append(QString::fromStdString(entry.name));
        }
    }
    SMCWrapper smc;
    const auto sensors = smc.getAllSensors();
    ASSERT_EQ(sensors.size(), profile->fans.size() + expected.size());
    // Fan limits must equal those of the profile exactly, while the speed only has to reach the
    // minimum.
    for (std::size_t i = 0; i < profile->fans.size(); ++i) {
        EXPECT_EQ(sensors[i]->key(), QString::number(i));
        EXPECT_EQ(sensors[i]->type(), KRSensorTypeFan);
        EXPECT_EQ(sensors[i]->minLimitValue(), profile->fans[i].minimum);
        EXPECT_EQ(sensors[i]->maxLimitValue(), profile->fans[i].maximum);
        EXPECT_GE(sensors[i]->value(), profile->fans[i].minimum);
    }
    QStringList keys;
    for (std::size_t i = profile->fans.size(); i < sensors.size(); ++i) {
        keys.append(sensors[i]->key());
    }
    EXPECT_EQ(keys, expected);
    EXPECT_EQ(smc.cachedAllSensorKeys(), expected);
    // Enumeration alone fills the cache, so every model listed needs at least that many keys in
    // its table.
    EXPECT_EQ(g_keyInfoCacheCount, SMCKeyInfoCacheCapacity);
}

// Runs the test once per model. testName turns the model into the name shown for the run.
INSTANTIATE_TEST_SUITE_P(Machines, SMCWrapperOnRealKeyTables,
                         testing::ValuesIn(KRTestKeyTables::models()),
                         [](const auto& info) { return KRTestKeyTables::testName(info.param); });
