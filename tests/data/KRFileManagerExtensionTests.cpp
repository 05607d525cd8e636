/*
 * Checks the folder and executable paths derived from the XDG environment variables and from the
 * running program's location. The first test starts without an install folder and expects asking
 * for the path to create it. The second redirects the data folder beneath a plain file, so
 * creation must fail, and checks both the returned values and the messages on standard error.
 */
#include "core/data/KRFileManagerExtension.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <gtest/gtest.h>

namespace {

// Points XDG_DATA_HOME elsewhere for one test.
class DataHome {
public:
    // The old value is saved in the initialiser list, before the body overwrites the variable.
    explicit DataHome(const QString& path) : saved_(qgetenv("XDG_DATA_HOME")) {
        qputenv("XDG_DATA_HOME", path.toLocal8Bit());
    }
    // Restoring on destruction also covers a test that leaves early through a failed ASSERT.
    ~DataHome() { qputenv("XDG_DATA_HOME", saved_); }

private:
    QByteArray saved_;
};

} // namespace

TEST(KRFileManagerExtension, InstallFolderAndContainerAreCreatedOnFirstUse) {
    const QString data = qEnvironmentVariable("XDG_DATA_HOME");
    const QString install = data + QStringLiteral("/Kelvara");
    // Removes leftovers from earlier runs; otherwise the isDir check could pass without the call
    // creating anything.
    QDir(install).removeRecursively();
    EXPECT_EQ(KRFileManagerExtension::applicationSupportPath(), install);
    EXPECT_TRUE(QFileInfo(install).isDir());
    EXPECT_EQ(KRFileManagerExtension::smcExePath(), install + QStringLiteral("/Kelvara SMC"));
    EXPECT_EQ(KRFileManagerExtension::menuAppPath(), install + QStringLiteral("/Kelvara Menu.app"));
    EXPECT_EQ(KRFileManagerExtension::helperAppPath(),
              install + QStringLiteral("/Kelvara Helper.app"));
    EXPECT_EQ(KRFileManagerExtension::oldApplicationSupportPath(),
              data + QStringLiteral("/Caldrix"));
    // The old folder's path is computed without creating the folder, unlike the install folder
    // above.
    EXPECT_FALSE(QFileInfo::exists(data + QStringLiteral("/Caldrix")));

    const QString container = data + QStringLiteral("/R2K8W5N3JD.group.com.quellar.caldrix");
    // The application-group container carries a prefix before the group name, while containerURL
    // below uses the name exactly as given.
    EXPECT_EQ(KRFileManagerExtension::appGroupURL().toLocalFile(), container);
    EXPECT_TRUE(QFileInfo(container).isDir());
    EXPECT_EQ(KRFileManagerExtension::containerURL(QStringLiteral("group.com.quellar.caldrix"))
                  .toLocalFile(),
              data + QStringLiteral("/group.com.quellar.caldrix"));
    EXPECT_EQ(KRFileManagerExtension::documentsPath(), qEnvironmentVariable("XDG_DOCUMENTS_DIR"));

    // The sources sit beside the running executable.
    const QString exeFolder = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
    EXPECT_EQ(KRFileManagerExtension::menuAppSrcPath(),
              exeFolder + QStringLiteral("/Kelvara Menu.app"));
    EXPECT_EQ(KRFileManagerExtension::helperAppSrcPath(),
              exeFolder + QStringLiteral("/Kelvara Helper.app"));
    EXPECT_EQ(KRFileManagerExtension::smcExeSrcPath(), exeFolder + QStringLiteral("/Kelvara SMC"));
}

TEST(KRFileManagerExtension, UncreatableFoldersAreReportedAndGiveNoPath) {
    // A plain file where the data folder should be: nothing can be created beneath it.
    const QString blocker = qEnvironmentVariable("KELVARA_TEST_HOME") + QStringLiteral("/blocker");
    QFile file(blocker);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // Stays in scope to the end of the test, so each lookup below sees the blocked data folder.
    DataHome home(blocker + QStringLiteral("/data"));

    testing::internal::CaptureStderr();
    EXPECT_TRUE(KRFileManagerExtension::applicationSupportPath().isNull());
    EXPECT_TRUE(KRFileManagerExtension::helperAppPath().isNull());
    EXPECT_TRUE(KRFileManagerExtension::appGroupURL().isEmpty());
    const std::string error = testing::internal::GetCapturedStderr();
    EXPECT_NE(error.find("install folder"), std::string::npos) << error;
    EXPECT_NE(error.find("application-group container"), std::string::npos) << error;
    // A null base joined with the folder name would give a relative path; this catches a folder
    // created in the working directory by that mistake.
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("Kelvara")));
}
