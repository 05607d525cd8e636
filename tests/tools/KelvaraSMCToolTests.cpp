/*
 * Runs the real SMC tool as a process of its own and checks its exit code, its error text and the
 * fan state it leaves. runTool starts it for a given machine and runtime folder; fanStateOf then
 * opens a simulated SMC in the test process on the same machine's state file, so a write shows up
 * only if it went through that file. The expected codes are 2 for arguments of the wrong form, 1
 * for a well-formed write that fails and 0 for success.
 */
#include "platform/iokit/KRFanStateFile.h"
#include "platform/iokit/KRMachineProfile.h"
#include "platform/iokit/KRSimulatedSMC.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QProcessEnvironment>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <string>

namespace {

// An exitCode of -1 marks a run that did not end normally; it equals none of the codes the tests
// expect.
struct ToolRun {
    int exitCode = -1;
    QString standardError;
};

ToolRun runTool(const QString& machine, const QStringList& arguments,
                const QString& runtimeFolder = qEnvironmentVariable("XDG_RUNTIME_DIR")) {
    QProcess process;
    // Starts from the test's own environment, so the tool shares its temporary home, and replaces
    // just the machine and the runtime folder.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("KELVARA_MACHINE", machine);
    environment.insert("XDG_RUNTIME_DIR", runtimeFolder);
    process.setProcessEnvironment(environment);
    process.start(KELVARA_SMC_TOOL, arguments);
    EXPECT_TRUE(process.waitForFinished(60000));
    // After a crash exitCode() has no valid value, so the exit status is looked at first.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardError())};
}

// The simulated Mac as another process of the user sees it.
KRFanState fanStateOf(const std::string& machine) {
    std::string error;
    auto profile = KRMachineProfile::load(KRMachineProfile::pathForName(machine), error);
    EXPECT_TRUE(profile) << error;
    // The state file's path depends on the machine's name, so each simulated Mac keeps its fans
    // apart from the others'.
    KRSimulatedSMC smc(std::make_shared<KRMachineProfile>(*profile),
                       {KRFanStateFile::defaultPath(machine)});
    return smc.fanState();
}

} // namespace

TEST(KelvaraSMCTool, RefusesEverythingButOneWellFormedFanWrite) {
    const QString t2 = "MacBookPro15,1";
    struct Case {
        QStringList arguments;
        int exitCode;
    };
    // FKTg would be fan 20, one past J, the last key character. 00803B45 fails for its capital B,
    // 00803b4 for its odd number of digits, and 66 zeros would make 33 bytes. In the last group
    // F0Md takes one byte and F0Tg four, so 0101 and 3b45 have a good form but the wrong size.
    const Case cases[] = {
        {{"-k", "F0Xx", "-w", "01"}, 2},
        {{"-k", "TC0P", "-w", "0000"}, 2},
        {{"-k", "FKTg", "-w", "00803b45"}, 2},
        {{"-k", "F0Tg0", "-w", "00803b45"}, 2},
        {{"-k", "F0Tg", "-w", "00803B45"}, 2},
        {{"-k", "F0Tg", "-w", "00803b4"}, 2},
        {{"-k", "F0Tg", "-w", ""}, 2},
        {{"-k", "F0Tg", "-w", QString(66, '0')}, 2},
        {{"-k", "F0Tg", "00803b45"}, 2},
        {{"-w", "00803b45", "-k", "F0Tg"}, 2},
        {{"-k", "F0Tg", "-w", "00803b45", "-w"}, 2},
        {{}, 2},
        // Well formed, but not the key's size, or a fan the machine lacks.
        {{"-k", "F0Md", "-w", "0101"}, 1},
        {{"-k", "F0Tg", "-w", "3b45"}, 1},
        {{"-k", "F5Tg", "-w", "00803b45"}, 1},
    };
    for (const Case& c : cases) {
        const ToolRun run = runTool(t2, c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.arguments.join(' ').toStdString();
        EXPECT_TRUE(run.standardError.startsWith("Kelvara SMC: "))
            << run.standardError.toStdString();
    }
    // Nothing was written: no fan is forced and none asked for 3000 rpm.
    const KRFanState after = fanStateOf(t2.toStdString());
    ASSERT_EQ(after.fans.size(), 2u);
    for (const auto& fan : after.fans) {
        EXPECT_FALSE(fan.forced);
        // 00803b45, the value in several of the cases, is 3000 as a float with the low byte first,
        // so a target of 3000 would mean that one of them got through.
        EXPECT_NE(fan.target, 3000);
    }
}

TEST(KelvaraSMCTool, WritesTheSimulatedMacsFansForEveryProcess) {
    ASSERT_EQ(runTool("MacBookPro15,1", {"-k", "F1Md", "-w", "01"}).exitCode, 0);
    ASSERT_EQ(runTool("MacBookPro15,1", {"-k", "F1Tg", "-w", "00803b45"}).exitCode, 0);
    const KRFanState t2 = fanStateOf("MacBookPro15,1");
    // Both writes named fan 1, so fan 0 has to stay unforced.
    EXPECT_FALSE(t2.fans[0].forced);
    EXPECT_TRUE(t2.fans[1].forced);
    EXPECT_DOUBLE_EQ(t2.fans[1].target, 3000);

    ASSERT_EQ(runTool("MacBookPro13,2", {"-k", "F0Mn", "-w", "1f40"}).exitCode, 0);
    // This machine takes the minimum in quarter revolutions: 1f40 is 8000, a quarter of which is
    // 2000.
    EXPECT_DOUBLE_EQ(fanStateOf("MacBookPro13,2").fans[0].minimum, 2000);
}

TEST(KelvaraSMCTool, FailsWithTheReasonWhenTheWriteWouldReachNoOtherProcess) {
    const QString home = qEnvironmentVariable("KELVARA_TEST_HOME");
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    const QByteArray state = QFile::encodeName(runtime + "/kelvara/smc-MacBookPro15,1.json");
    const QByteArray open = QFile::encodeName(home + "/open");
    ASSERT_EQ(::mkdir(open.constData(), 0755), 0);
    // mkdir's mode is cut down by the umask: under 077 the folder would come out as 0700, the very
    // mode the tool accepts. chmod makes it 0755 for certain.
    ASSERT_EQ(::chmod(open.constData(), 0755), 0);
    const QByteArray elsewhere = QFile::encodeName(home + "/elsewhere");
    ASSERT_EQ(::mkdir(elsewhere.constData(), 0700), 0);
    const QByteArray linked = QFile::encodeName(home + "/linked");
    ASSERT_EQ(::mkdir(linked.constData(), 0700), 0);
    // The folder linked is itself 0700, so the link called kelvara inside it is the one thing left
    // to object to.
    ASSERT_EQ(::symlink(elsewhere.constData(), linked + "/kelvara"), 0);
    // Made here because the last three cases put something at the state path before the tool runs.
    // The assertion fails if the folder exists, so the test needs a runtime folder without one.
    ASSERT_EQ(::mkdir(QFile::encodeName(runtime + "/kelvara").constData(), 0700), 0);
    struct Case {
        const char* what;
        QString runtimeFolder;
        std::function<void()> make;
        // A fragment that the message must contain, so that a run failing for some other reason
        // does not pass.
        const char* reason;
    };
    const Case cases[] = {
        {"relative runtime folder", "run/user", [] {}, "is not an absolute path"},
        {"open runtime folder", QFile::decodeName(open), [] {}, "not 0700"},
        {"state folder a link", QFile::decodeName(linked), [] {}, "/kelvara cannot be used"},
        {"state file a link", runtime,
         [&] { ASSERT_EQ(::symlink(elsewhere + "/state", state.constData()), 0); },
         "it is a symbolic link"},
        {"state file a FIFO", runtime, [&] { ASSERT_EQ(::mkfifo(state.constData(), 0600), 0); },
         "is not a regular file"},
        {"state file a folder", runtime, [&] { ASSERT_EQ(::mkdir(state.constData(), 0700), 0); },
         "Is a directory"},
    };
    // The state path is cleared before each case, since the last three all use it: unlink removes
    // a link or a FIFO, rmdir a folder, and the call that does not fit simply fails.
    for (const Case& c : cases) {
        ::unlink(state.constData());
        ::rmdir(state.constData());
        c.make();
        const ToolRun run = runTool("MacBookPro15,1", {"-k", "F0Md", "-w", "01"}, c.runtimeFolder);
        EXPECT_EQ(run.exitCode, 1) << c.what;
        EXPECT_TRUE(run.standardError.startsWith("Kelvara SMC: the write of F0Md went nowhere: "))
            << c.what << ": " << run.standardError.toStdString();
        EXPECT_TRUE(run.standardError.contains(c.reason))
            << c.what << ": " << run.standardError.toStdString();
    }
    // Two of the cases have a link leading into this folder; it is still empty, so neither link
    // was followed to write a file.
    EXPECT_TRUE(QDir(QFile::decodeName(elsewhere)).isEmpty());
}
