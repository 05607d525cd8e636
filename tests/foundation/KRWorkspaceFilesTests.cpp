/*
 * Checks how KRWorkspace opens a file and how it shows one in its folder, without touching the
 * real desktop. The fixture puts a script named xdg-open first on the PATH, and openedURLs() reads
 * back what that script has noted. A fake file manager can join the session bus and note the items
 * it is asked to show. The script runs as a process of its own, so tests that expect an opening
 * wait for its list to grow before they compare it.
 */
#include "platform/foundation/KRWorkspace.h"
#include "tests/data/KRPrivateSessionBus.h"
#include "tests/foundation/KRTestWait.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QUrl>
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusMessage>
#include <QtDBus/QDBusVirtualObject>
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

namespace {

// A file manager on the bus that notes the items it was asked to show.
class KRFakeFileManager : public QDBusVirtualObject {
public:
    QString introspect(const QString&) const override { return QString(); }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (message.member() != QLatin1String("ShowItems")) {
            return false;
        }
        shown.append(message.arguments().value(0).toStringList());
        // A caller that waits for the answer would otherwise run into a timeout, although the
        // items were noted.
        connection.send(message.createReply());
        return true;
    }
    QStringList shown;
};

// The desktop's opener replaced by a script that writes its arguments into a file, one a line.
class KRWorkspaceFilesTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(bus.isValid());
        ASSERT_TRUE(folder.isValid());
        const QString bin = folder.filePath(QStringLiteral("bin"));
        QDir().mkpath(bin);
        opener = bin + QStringLiteral("/xdg-open");
        QFile script(opener);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        // printf repeats its format for each argument, which gives one a line, and >> keeps the
        // lines of earlier openings.
        script.write("#!/bin/sh\nprintf '%s\\n' \"$@\" >> \"$KELVARA_TEST_OPENED\"\n");
        // Closing writes out the buffer; besides, Linux refuses to run a file that is still open
        // for writing.
        script.close();
        script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                              QFileDevice::ExeOwner);
        openedList = folder.filePath(QStringLiteral("opened.txt"));
        setenv("KELVARA_TEST_OPENED", QFile::encodeName(openedList).constData(), 1);
        // The script's folder goes in front, so it is found before an installed xdg-open. The rest
        // of the PATH stays for other programs.
        setenv("PATH", QFile::encodeName(bin + QLatin1Char(':') + qEnvironmentVariable("PATH")), 1);
        // The space in the name shows whether URLs are encoded. Only the folder is made here; the
        // file is missing until createLog().
        log = folder.filePath(QStringLiteral("logs/Kelvara_Log 2026-12-18.csv"));
        QDir().mkpath(QFileInfo(log).path());
    }

    // No list yet means that nothing was opened, so a failed open gives an empty result.
    QStringList openedURLs() const {
        QFile file(openedList);
        return file.open(QIODevice::ReadOnly)
                   ? QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)
                   : QStringList();
    }

    // Turns the callback into a return value. The result is empty when no outcome came in time,
    // and then it equals none of the expected ones.
    std::optional<KRWorkspace::RevealResult> reveal(const QString& path) {
        std::optional<KRWorkspace::RevealResult> result;
        KRWorkspace::activateFileViewerSelectingFile(
            path, [&result](KRWorkspace::RevealResult outcome) { result = outcome; });
        krWaitUntil([&] { return result.has_value(); });
        return result;
    }

    QString urlOf(const QString& path) const {
        return QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
    }

    void createLog() {
        QFile file(log);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }

    KRPrivateSessionBus bus;
    QTemporaryDir folder;
    QString opener;
    QString openedList;
    QString log;
};

TEST_F(KRWorkspaceFilesTest, AFileOpensByItsURLAndNothingOpensWhatIsMissing) {
    EXPECT_FALSE(KRWorkspace::openFile(log));
    createLog();
    ASSERT_TRUE(KRWorkspace::openFile(log));
    ASSERT_TRUE(krWaitUntil([&] { return !openedURLs().isEmpty(); }));
    // Exactly one entry: the refused call for the missing file left nothing in the list.
    EXPECT_EQ(openedURLs(), QStringList{urlOf(log)});
    EXPECT_TRUE(urlOf(log).contains(QStringLiteral("Kelvara_Log%202026-12-18.csv")));
}

TEST_F(KRWorkspaceFilesTest, TheFileManagerShowsTheFileSelected) {
    createLog();
    QDBusConnection manager =
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("files"));
    ASSERT_TRUE(manager.isConnected());
    KRFakeFileManager fake;
    // The object is registered before the name, so whoever finds the service also finds the
    // object.
    ASSERT_TRUE(
        manager.registerVirtualObject(QStringLiteral("/org/freedesktop/FileManager1"), &fake));
    ASSERT_TRUE(manager.registerService(QStringLiteral("org.freedesktop.FileManager1")));

    EXPECT_EQ(reveal(log), KRWorkspace::RevealResult::SelectedInFileManager);
    EXPECT_EQ(fake.shown, QStringList{urlOf(log)});
    EXPECT_TRUE(openedURLs().isEmpty());
    // The fake is destroyed before the connection object, so it is taken off the bus first. Qt
    // keeps a named connection until it is disconnected by that name.
    manager.unregisterObject(QStringLiteral("/org/freedesktop/FileManager1"));
    QDBusConnection::disconnectFromBus(QStringLiteral("files"));
}

TEST_F(KRWorkspaceFilesTest, WithoutAFileManagerOrAFileTheFolderOpens) {
    // No file yet: its folder, without asking a file manager.
    EXPECT_EQ(reveal(log), KRWorkspace::RevealResult::OpenedFolder);
    ASSERT_TRUE(krWaitUntil([&] { return openedURLs().size() == 1; }));
    EXPECT_EQ(openedURLs().first(), urlOf(QFileInfo(log).path()));

    // No file manager on the bus.
    createLog();
    EXPECT_EQ(reveal(log), KRWorkspace::RevealResult::OpenedFolder);
    // The script appends, so the second opening is awaited as a list of two.
    ASSERT_TRUE(krWaitUntil([&] { return openedURLs().size() == 2; }));
    EXPECT_EQ(openedURLs().last(), urlOf(QFileInfo(log).path()));

    // Not even the folder.
    EXPECT_EQ(reveal(folder.filePath(QStringLiteral("gone/Kelvara_Log.csv"))),
              KRWorkspace::RevealResult::Failed);
}

} // namespace
