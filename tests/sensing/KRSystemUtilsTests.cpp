/*
 * Checks the helpers that run a command and that read sysctl values. The command tests start real
 * programs and look at both the returned text and the error. The sysctl tests read from the Linux
 * fixture folder, so their numbers do not depend on the computer running them.
 */
#include "core/sensing/KRSystemUtils.h"

#include <gtest/gtest.h>

namespace {

const QString kLinuxHost = QStringLiteral(KELVARA_SOURCE_DIR "/tests/sensing/fixtures/linux-host");

TEST(KRSystemUtilsTests, CommandOutputOrAnError) {
    std::optional<KRError> error;
    // The output is returned as printed, with its final newline.
    EXPECT_EQ(KRSystemUtils::readDataByPath(QStringLiteral("/bin/echo"), {QStringLiteral("hello")},
                                            &error),
              QStringLiteral("hello\n"));
    EXPECT_FALSE(error);

    struct Case {
        const char* path;
        const char* script;
        const char* message; // nullptr: any
    };
    // Anything on standard error fails the call and becomes its message, even when the exit code
    // is 0. No output at all is a failure too, as is a program that cannot be started.
    const Case failures[] = {
        // Complete output with a warning beside it still fails.
        {"/bin/sh", "echo 1.0 2.0 3.0; echo warning >&2", "warning\n"},
        {"/bin/sh", "exit 0", nullptr},
        {"/nonexistent/tool", "", nullptr},
    };
    for (const Case& c : failures) {
        SCOPED_TRACE(c.script);
        // Cleared for each row, so an error left by the row before cannot satisfy the check below.
        error.reset();
        EXPECT_FALSE(KRSystemUtils::readDataByPath(
            QString::fromLatin1(c.path), {QStringLiteral("-c"), QString::fromLatin1(c.script)},
            &error));
        ASSERT_TRUE(error);
        EXPECT_EQ(error->code(), 1);
        EXPECT_EQ(error->domain(), KRErrorDomain);
        EXPECT_FALSE(error->localizedDescription().isEmpty());
        if (c.message) {
            EXPECT_EQ(error->localizedDescription(), QString::fromLatin1(c.message));
        }
    }

    error.reset();
    // The limit of 100 milliseconds is far below the ten seconds of sleep, so the call has to give
    // up waiting and report an error.
    EXPECT_FALSE(KRSystemUtils::readDataByPath(QStringLiteral("/bin/sleep"), {QStringLiteral("10")},
                                               &error, std::chrono::milliseconds(100)));
    EXPECT_TRUE(error);
}

TEST(KRSystemUtilsTests, SysctlValuesBySize) {
    const KRSysctl sysctl{KRHostSource(kLinuxHost)};
    EXPECT_EQ(KRSystemUtils::sysctlNSStringForKey(QStringLiteral("hw.model"), sysctl),
              QStringLiteral("MacBookPro16,1"));
    // An unknown key reads as empty text here and as 0 in the number helpers.
    EXPECT_EQ(KRSystemUtils::sysctlNSStringForKey(QStringLiteral("kern.none"), sysctl),
              QStringLiteral(""));
    EXPECT_DOUBLE_EQ(KRSystemUtils::sysctlDoubleForKey(QStringLiteral("hw.ncpu"), sysctl), 4);
    // 16 GB is 17179869184 bytes, which needs the 8-byte form, and a double holds it exactly.
    EXPECT_DOUBLE_EQ(KRSystemUtils::sysctlDoubleForKey(QStringLiteral("hw.memsize"), sysctl),
                     16.0 * 1024 * 1024 * 1024);
    EXPECT_FLOAT_EQ(KRSystemUtils::sysctlFloatForKey(QStringLiteral("hw.ncpu"), sysctl), 4);
    // A time value is neither 4 nor 8 bytes long.
    EXPECT_DOUBLE_EQ(KRSystemUtils::sysctlDoubleForKey(QStringLiteral("kern.boottime"), sysctl), 0);
    EXPECT_DOUBLE_EQ(KRSystemUtils::sysctlDoubleForKey(QStringLiteral("kern.none"), sysctl), 0);
}

} // namespace
