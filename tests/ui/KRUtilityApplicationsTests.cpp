/*
 * Looks up desktop utilities among empty files named after real programs, in a temporary folder
 * passed as the search path, so that programs installed on the machine play no part. A failed
 * launch() is reported as a value, whose program is empty when no candidate was found and
 * otherwise names the one that would not start.
 */
#include "platform/ui/KRUtilityApplications.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>

using Utility = KRUtilityApplications::Utility;

TEST(KRUtilityApplications, FirstInstalledCandidateWinsAndNoneIsReported) {
    QTemporaryDir bin;
    ASSERT_TRUE(bin.isValid());
    // Two terminals are present, so the order of the candidates has to decide between them.
    for (const char* name : {"konsole", "xterm", "kinfocenter"}) {
        QFile file(bin.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.close();
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    }
    // Keeps its default permissions without the execute bit, so it must be passed over although
    // its name matches.
    QFile notExecutable(bin.filePath("gnome-system-monitor"));
    ASSERT_TRUE(notExecutable.open(QIODevice::WriteOnly));
    notExecutable.close();

    const auto terminal = KRUtilityApplications::find(Utility::Terminal, {bin.path()});
    ASSERT_TRUE(terminal);
    EXPECT_EQ(terminal->program, bin.filePath("konsole"));
    EXPECT_EQ(KRUtilityApplications::find(Utility::SystemInformation, {bin.path()})->program,
              bin.filePath("kinfocenter"));

    const auto missing = KRUtilityApplications::launch(Utility::ActivityMonitor, {bin.path()});
    ASSERT_TRUE(missing);
    EXPECT_TRUE(missing->program.isEmpty());
    EXPECT_EQ(KRUtilityApplications::programNames(Utility::ActivityMonitor).first(),
              "gnome-system-monitor");
    // Installed, but no program that can be run (an empty file).
    const auto unstartable = KRUtilityApplications::launch(Utility::Terminal, {bin.path()});
    ASSERT_TRUE(unstartable);
    EXPECT_EQ(unstartable->program, bin.filePath("konsole"));
}
