/*
 * Runs real programs through KRTask and checks the result it returns: output, exit status, launch
 * errors and the time limit. run() blocks until the child is done, so a test can look for leftover
 * children right after it.
 */
#include "platform/foundation/KRTask.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <sys/wait.h>

namespace {

// Every child the task started has been reaped: the test process has none left.
bool noChildLeft() {
    // Asks about any child without waiting. A running child would give 0 and an unreaped one its
    // process number; only ECHILD means that there is none.
    return ::waitpid(-1, nullptr, WNOHANG) == -1 && errno == ECHILD;
}

TEST(KRTaskTests, ReadsBothPipesAndTheExitStatus) {
    const KRTaskResult result =
        KRTask(QStringLiteral("/bin/sh"),
               {QStringLiteral("-c"), QStringLiteral("echo out; echo warn >&2; exit 3")})
            .run();
    EXPECT_TRUE(result.launched);
    EXPECT_EQ(result.standardOutput, "out\n");
    EXPECT_EQ(result.standardError, "warn\n");
    EXPECT_EQ(result.exitStatus, 3);
    EXPECT_FALSE(result.timedOut);
    EXPECT_TRUE(noChildLeft());
}

TEST(KRTaskTests, ArgumentsReachTheProgramAsTheyAre) {
    // The double space, $HOME and the backquotes come back unchanged, which shows that no shell
    // reads the arguments.
    const KRTaskResult result =
        KRTask(QStringLiteral("/bin/echo"), {QStringLiteral("a  b; echo $HOME `id`")}).run();
    EXPECT_EQ(result.standardOutput, "a  b; echo $HOME `id`\n");
}

TEST(KRTaskTests, AMissingProgramIsALaunchError) {
    const KRTaskResult result = KRTask(QStringLiteral("/nonexistent/program")).run();
    EXPECT_FALSE(result.launched);
    EXPECT_FALSE(result.launchError.isEmpty());
    EXPECT_TRUE(noChildLeft());
}

TEST(KRTaskTests, FullPipesOnBothSidesDoNotStall) {
    // 1 MiB is more than a pipe holds by default. The shell fills standard error first, so a
    // parent that read standard output to its end before turning to the other pipe would wait
    // forever.
    const KRTaskResult result =
        KRTask(QStringLiteral("/bin/sh"),
               {QStringLiteral("-c"),
                QStringLiteral("head -c 1048576 /dev/zero >&2; head -c 1048576 /dev/zero")})
            .run();
    EXPECT_EQ(result.standardOutput.size(), 1048576);
    EXPECT_EQ(result.standardError.size(), 1048576);
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_TRUE(noChildLeft());
}

TEST(KRTaskTests, AChildPastTheTimeLimitIsKilledAndReaped) {
    // exec puts sleep in the shell's place, so the process killed is the sleeper itself and no
    // grandchild keeps the pipes open.
    KRTask task(QStringLiteral("/bin/sh"),
                {QStringLiteral("-c"), QStringLiteral("echo started; exec sleep 30")});
    task.setTimeLimit(std::chrono::milliseconds(200));
    const KRTaskResult result = task.run();
    EXPECT_TRUE(result.timedOut);
    EXPECT_EQ(result.standardOutput, "started\n");
    // A killed child has no exit status of its own; what it wrote before the limit is still
    // returned.
    EXPECT_EQ(result.exitStatus, -1);
    EXPECT_TRUE(noChildLeft());
}

} // namespace
