/*
 * Drives the simulated SMC through the same requests a real one gets, and tests the thermal model
 * and the fan state file beneath it. A Machine wraps one KRSimulatedSMC; its read and write
 * helpers go through send, which turns a key and bytes into a request. Forced modes, targets and
 * speeds pass between machines through a JSON file in the runtime folder, so two machines with the
 * same state name see each other's writes. XDG_RUNTIME_DIR must be set, and tests that use the
 * default state name expect to start without a file left by another.
 */
#include "platform/iokit/KRSimulatedSMC.h"

#include "platform/iokit/KRSMCKey.h"
#include "platform/iokit/KRSMCValueCodec.h"
#include "platform/iokit/KRThermalModel.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

namespace {

std::shared_ptr<const KRMachineProfile> shipped(const char* name) {
    std::string error;
    auto profile = KRMachineProfile::load(
        std::string(KELVARA_SOURCE_DIR) + "/resources/machines/" + name + ".json", error);
    EXPECT_TRUE(profile) << error;
    return std::make_shared<const KRMachineProfile>(std::move(*profile));
}

// The folder comes from XDG_RUNTIME_DIR, which must be set: a std::string cannot be made from
// null.
std::string statePath(const char* name) {
    return std::string(std::getenv("XDG_RUNTIME_DIR")) + "/kelvara/" + name + ".json";
}

// A second simulated SMC on the same state file stands for another process of the user.
struct Machine {
    // The path that does not exist keeps the load of the computer running the tests out of the
    // simulated speeds and temperatures.
    explicit Machine(const char* profile, const char* state = "state")
        : smc(shipped(profile), {.statePath = statePath(state), .procStatPath = "/nonexistent"}) {}

    // Expects the call itself to succeed each time; a refusal by the SMC shows in the result field
    // of the reply, which the caller checks.
    SMCRequest send(SMCCommand command, const char* key, std::vector<std::uint8_t> bytes = {}) {
        SMCRequest input{};
        input.command = command;
        input.key = KRSMCKey::pack(key);
        input.keyInfo.dataSize = static_cast<std::uint32_t>(bytes.size());
        std::copy(bytes.begin(), bytes.end(), input.bytes);
        SMCRequest output{};
        EXPECT_EQ(smc.handle(input, output), kIOReturnSuccess) << key;
        return output;
    }

    // Takes two requests: the first gives the key's type and size, which the codec needs to decode
    // the bytes from the second. A value that cannot be decoded becomes -999, which no test
    // expects.
    double read(const char* key) {
        const SMCRequest info = send(SMCCommandKeyInfo, key);
        const SMCRequest value = send(SMCCommandRead, key);
        return KRSMCValueCodec::decode(KRSMCKey::unpack(info.keyInfo.dataType),
                                       info.keyInfo.dataSize, value.bytes)
            .value_or(-999);
    }

    std::uint8_t write(const char* key, std::vector<std::uint8_t> bytes) {
        return send(SMCCommandWrite, key, std::move(bytes)).result;
    }

    KRSimulatedSMC smc;
};

// Copies the float as it lies in memory, so the byte order is the host's: on a little-endian
// machine 4000 becomes 00 00 7a 45.
std::vector<std::uint8_t> floatBytes(float value) {
    std::vector<std::uint8_t> bytes(4);
    std::memcpy(bytes.data(), &value, 4);
    return bytes;
}

} // namespace

TEST(KRSimulatedSMC, ForcedFanTargetsAreSharedBetweenProcesses) {
    Machine helper("MacBookPro15,1");
    Machine tool("MacBookPro15,1");
    EXPECT_EQ(helper.read("F0Md"), 0);
    EXPECT_EQ(helper.read("F0Ac"), 2160);

    EXPECT_EQ(tool.write("F0Md", {0x01}), SMCResultSuccess);
    EXPECT_EQ(tool.write("F0Tg", floatBytes(4000)), SMCResultSuccess);
    // The two machines share no object in memory, so the helper can know of the tool's writes only
    // through the state file.
    const KRFanState state = helper.smc.fanState();
    ASSERT_EQ(state.fans.size(), 2u);
    EXPECT_TRUE(state.fans[0].forced);
    EXPECT_EQ(state.fans[0].target, 4000);
    EXPECT_FALSE(state.fans[1].forced);

    // Above the fan's maximum the target stops at it.
    EXPECT_EQ(tool.write("F1Md", {0x01}), SMCResultSuccess);
    EXPECT_EQ(tool.write("F1Tg", floatBytes(9000)), SMCResultSuccess);
    helper.smc.fanState();
    EXPECT_EQ(helper.read("F1Tg"), 5489);
    EXPECT_EQ(helper.read("F1Md"), 1);
}

TEST(KRSimulatedSMC, OlderMachinesRaiseTheMinimum) {
    Machine machine("MacBookPro13,2");
    EXPECT_EQ(machine.read("F0Mn"), 1200);
    EXPECT_EQ(machine.write("F0Mn", {0x3e, 0x80}), SMCResultSuccess); // fpe2 4000 rpm
    EXPECT_EQ(machine.read("F0Mn"), 4000);
    // On this machine a raised minimum carries the fan's target up with it; the second fan keeps
    // its own 1200.
    EXPECT_EQ(machine.read("F0Tg"), 4000);
    EXPECT_EQ(machine.read("F1Tg"), 1200);
    // The trailing space belongs to the four-character key. The value is a big-endian bit mask
    // with one bit per fan, so 0x0002 forces fan 1 and leaves fan 0 alone.
    EXPECT_EQ(machine.write("FS! ", {0x00, 0x02}), SMCResultSuccess);
    EXPECT_TRUE(machine.smc.fanState().fans[1].forced);
    EXPECT_EQ(machine.read("FS! "), 2);
}

TEST(KRSimulatedSMC, RefusesWritesOutsideTheFanKeys) {
    Machine machine("MacBookPro15,1");
    EXPECT_EQ(machine.write("TC0P", {0x10, 0x00}), SMCResultNotWritable);
    EXPECT_EQ(machine.write("F0Ac", floatBytes(3000)), SMCResultNotWritable);
    // Two bytes are too few for a float and give BadSize. The NaN on the next line has the right
    // size, so it gets as far as the check of the value and gives Error.
    EXPECT_EQ(machine.write("F0Tg", {0x01, 0x02}), SMCResultBadSize);
    EXPECT_EQ(machine.write("F0Tg", floatBytes(std::nanf(""))), SMCResultError);
    EXPECT_EQ(machine.write("ZZZZ", {0x01}), SMCResultKeyNotFound);
    // None of the refused writes may leave a trace in the state.
    EXPECT_FALSE(machine.smc.fanState().fans[0].forced);
}

TEST(KRSimulatedSMC, DamagedStateFileStartsAfresh) {
    const std::string path = statePath("damaged");
    {
        Machine first("MacBookAir7,2", "damaged");
        EXPECT_EQ(first.read("F0Ac"), 1200);
    }
    // The text breaks off in the middle and also has a number for "forced". The temporary stream
    // is closed at the end of this statement, so the second machine finds the text on disk.
    std::ofstream(path, std::ios::trunc) << "{\"fans\": [{\"forced\": 3}";
    Machine second("MacBookAir7,2", "damaged");
    EXPECT_EQ(second.read("F0Ac"), 1200);
    EXPECT_EQ(second.write("F0Md", {0x01}), SMCResultKeyNotFound); // no mode key on this machine
    // The write has to replace the damaged file with one that parses, as the next check reads it
    // from disk. 0x1f40 is 8000, and 8000 / 4 gives 2000 rpm.
    EXPECT_EQ(second.write("F0Mn", {0x1f, 0x40}), SMCResultSuccess);
    EXPECT_EQ(KRFanState::fromJSON(nlohmann::json::parse(std::ifstream(path)))->fans[0].minimum,
              2000);
}

TEST(KRSimulatedSMC, KeyTableHidesHiddenKeys) {
    Machine machine("MacBookPro13,2");
    const auto& profile = machine.smc.profile();
    SMCRequest input{};
    input.command = SMCCommandKeyAtIndex;
    // The last index that answers. table leaves out hidden keys, so one step further must give
    // KeyNotFound even though the profile holds more keys.
    input.data32 = static_cast<std::uint32_t>(profile.table.size() - 1);
    SMCRequest output{};
    ASSERT_EQ(machine.smc.handle(input, output), kIOReturnSuccess);
    EXPECT_EQ(output.result, SMCResultSuccess);
    input.data32 += 1;
    ASSERT_EQ(machine.smc.handle(input, output), kIOReturnSuccess);
    EXPECT_EQ(output.result, SMCResultKeyNotFound);
    // A hidden key still answers by name.
    EXPECT_EQ(machine.send(SMCCommandKeyInfo, "MSSN").keyInfo.dataSize, 1u);
}

TEST(KRThermalModel, FansApproachTargetsAndTemperaturesFollow) {
    const std::vector<KRMachineProfile::Fan> fans = {{"", 1000, 5000}};
    KRFanState state;
    // After a reset a fan turns at its minimum, here 1000.
    KRThermalModel::reset(fans, state);
    EXPECT_EQ(state.fans[0].actual, 1000);

    state.fans[0].forced = true;
    state.fans[0].target = 5000;
    KRThermalModel::advance(fans, state, KRThermalModel::FanTimeConstant);
    // After one time constant a fan has covered 1 - 1/e, about 63%, of the way: 1000 + 4000 *
    // 0.632 is about 3528 rpm.
    EXPECT_NEAR(state.fans[0].actual, 1000 + 4000 * (1 - std::exp(-1.0)), 1);
    KRThermalModel::advance(fans, state, 10);
    EXPECT_NEAR(state.fans[0].actual, 5000, 10);
    EXPECT_NEAR(KRThermalModel::fanFraction(fans, state), 1, 0.01);

    // The system's own choice rises with the load.
    state.fans[0].forced = false;
    state.load = 1;
    EXPECT_GT(KRThermalModel::targetSpeed(fans[0], state.fans[0], 1),
              KRThermalModel::targetSpeed(fans[0], state.fans[0], 0));

    // The arguments are the resting temperature, the load and the fan fraction. With the last two
    // at 0 the resting value comes back unchanged; load raises it and faster fans lower it.
    const double idle = KRThermalModel::temperature(50, 0, 0);
    EXPECT_EQ(idle, 50);
    EXPECT_GT(KRThermalModel::temperature(50, 1, 0), idle);
    EXPECT_LT(KRThermalModel::temperature(50, 0, 1), idle);
    EXPECT_EQ(KRThermalModel::temperature(20, 1, 0), 20); // nothing above ambient to heat
}

TEST(KRSimulatedSMC, TemperaturesFallWhenFansSpeedUp) {
    // A state name of its own; the update of the file further down must use the same one to reach
    // this machine.
    Machine machine("MacBookPro15,1", "cooling");
    const double before = machine.read("TC0P");
    EXPECT_NEAR(before, 46.39, 0.01);
    machine.write("F0Md", {0x01});
    machine.write("F0Tg", floatBytes(5927));
    machine.write("F1Md", {0x01});
    machine.write("F1Tg", floatBytes(5489));
    // Another process saw the fans spin up a while ago.
    KRFanStateFile(statePath("cooling")).update([](KRFanState& state) {
        // Setting the actual speed to the target skips the time the model would take to spin the
        // fans up, so the test need not wait.
        for (auto& fan : state.fans) {
            fan.actual = fan.target;
        }
    });
    const KRFanState state = machine.smc.fanState();
    EXPECT_EQ(state.fans[0].actual, 5927);
    // The cooler reading follows from the speeds in the file alone, as nothing else about the
    // machine has changed.
    EXPECT_LT(machine.read("TC0P"), before - 3);
}

TEST(KRSimulatedSMC, NegativeAndAbsurdFanTargetsAreRefused) {
    Machine machine("MacBookPro15,1", "absurd");
    // All three are finite and have the right size. A target a little above the maximum, such as
    // 9000, is cut down to it, but these are refused outright.
    for (const float speed : {-5.0f, 3.4e38f, 70000.0f}) {
        EXPECT_EQ(machine.write("F0Tg", floatBytes(speed)), SMCResultError) << speed;
    }
    // A sensible target still goes through after the refusals.
    EXPECT_EQ(machine.write("F0Tg", floatBytes(3000)), SMCResultSuccess);
    EXPECT_EQ(machine.smc.fanState().fans[0].target, 3000);
}

TEST(KRSimulatedSMC, AWriteThatNoOtherProcessWouldSeeFails) {
    const std::string folder = std::string(std::getenv("XDG_RUNTIME_DIR")) + "/kelvara";
    // mkdir fails on a folder that exists, so this test needs a runtime folder in which no machine
    // has yet saved a state.
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    const std::string outside = std::string(std::getenv("KELVARA_TEST_HOME")) + "/outside.json";
    struct Case {
        const char* state;
        std::function<void(const std::string&)> make;
        const char* reason;
    };
    // Each case puts something other than a regular file at the state path. The first link points
    // into a folder that exists, so following it would create the outside file; the second points
    // into one that does not.
    const Case cases[] = {
        {"link",
         [&](const std::string& path) { ASSERT_EQ(::symlink(outside.c_str(), path.c_str()), 0); },
         "it is a symbolic link"},
        {"dangling",
         [](const std::string& path) { ASSERT_EQ(::symlink("/nonexistent/x", path.c_str()), 0); },
         "it is a symbolic link"},
        {"fifo", [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); },
         "is not a regular file"},
        {"folder", [](const std::string& path) { ASSERT_EQ(::mkdir(path.c_str(), 0700), 0); },
         "Is a directory"},
    };
    for (const Case& c : cases) {
        const std::string path = statePath(c.state);
        // Must come before the machine is built, so that the machine never has a usable state file
        // at this path.
        c.make(path);
        Machine machine("MacBookPro15,1", c.state);
        // Captures two reads together, to show that the second one does not repeat the message.
        testing::internal::CaptureStderr();
        // Reads go on with a state of this process's own, said once.
        EXPECT_EQ(machine.read("F0Ac"), 2160) << c.state;
        EXPECT_EQ(machine.read("F0Md"), 0) << c.state;
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find(c.reason), std::string::npos) << said;
        // The first newline is also the last character, so exactly one line was written.
        EXPECT_EQ(said.find('\n'), said.size() - 1) << said;

        // Reads can go on with a private state, but a write kept there would look done while other
        // processes saw nothing, so it has to fail and give the reason.
        EXPECT_EQ(machine.write("F0Md", {0x01}), SMCResultError) << c.state;
        EXPECT_NE(machine.smc.failureReason().find(c.reason), std::string::npos)
            << machine.smc.failureReason();
        // The failed write must not change the private state either.
        EXPECT_FALSE(machine.smc.fanState().fans[0].forced) << c.state;
    }
    // The outside file was never created, so no case wrote through the link.
    EXPECT_FALSE(std::ifstream(outside).good());
}

TEST(KRFanStateFile, TheRuntimeFolderMustBeTheUsersOwnAsTheXDGRulesSay) {
    const std::string home = std::getenv("KELVARA_TEST_HOME");
    // Kept because the cases below overwrite the variable, which belongs to the whole process.
    const std::string runtime = std::getenv("XDG_RUNTIME_DIR");
    const std::string open = home + "/open";
    ASSERT_EQ(::mkdir(open.c_str(), 0755), 0);
    // mkdir's mode is cut by the umask: under 077 the folder would come out as 0700 and be
    // accepted. chmod sets 0755 whatever the umask.
    ASSERT_EQ(::chmod(open.c_str(), 0755), 0);
    const std::string link = home + "/etc-link";
    ASSERT_EQ(::symlink("/etc", link.c_str()), 0);
    // Another user's folder: made so where this test may give one away, else the root folder.
    std::string foreign = "/";
    // Giving a folder away takes root's rights. Any other user can take "/", which belongs to
    // root.
    if (::geteuid() == 0) {
        foreign = home + "/foreign";
        ASSERT_EQ(::mkdir(foreign.c_str(), 0700), 0);
        ASSERT_EQ(::chown(foreign.c_str(), 65534, 65534), 0);
    }
    const bool root = ::getuid() == 0;
    // The expected reason for the link depends on who runs the test, because the owner is checked
    // before the mode. /etc belongs to root, so root gets past the first check and is refused for
    // mode 0755, while others are refused for the owner.
    const struct {
        std::string folder;
        const char* reason;
    } cases[] = {
        {"relative/run", "is not an absolute path"},
        {open, "has mode 0755, not 0700"},
        {foreign, "does not belong to this user"},
        {link, root ? "has mode 0755, not 0700" : "does not belong to this user"},
        {home + "/missing", "cannot be used"},
    };
    for (const auto& c : cases) {
        ::setenv("XDG_RUNTIME_DIR", c.folder.c_str(), 1);
        std::string problem;
        // A refusal is an empty path, with the reason left in problem.
        EXPECT_EQ(KRFanStateFile::defaultPath("MacBookPro15,1", &problem), "") << c.folder;
        EXPECT_NE(problem.find(c.reason), std::string::npos) << problem;
    }
    ::unsetenv("XDG_RUNTIME_DIR");
    std::string problem;
    EXPECT_EQ(KRFanStateFile::defaultPath("MacBookPro15,1", &problem), "");
    EXPECT_EQ(problem, "XDG_RUNTIME_DIR is not set");

    ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    // With the saved folder back in place the path is built from it and the machine's name; the
    // pointer for the reason may be left out.
    EXPECT_EQ(KRFanStateFile::defaultPath("MacBookPro15,1"),
              runtime + "/kelvara/smc-MacBookPro15,1.json");
}
