/*
 * Copies, replaces and removes a small bundle in a temporary folder and checks what is left on
 * disk. The fixture builds the bundle afresh for each test, with a set-user-ID program, a link
 * inside the bundle and a link out of it. The helpers read modes and contents directly from the
 * file system, so the results do not rest on the file manager's own answers.
 */
#include "platform/foundation/KRFileManager.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// The mode is set last and by chmod, because creating a file applies the umask and writing to it
// can clear the set-user-ID bit.
void writeFile(const QString& path, const QByteArray& text, mode_t mode = 0644) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
    file.close();
    ::chmod(QFile::encodeName(path).constData(), mode);
}

// A file that cannot be opened gives the same empty result as an empty file, so callers compare
// with text that is not empty.
QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Uses lstat to look at a link itself rather than its target. The mask keeps the set-user-ID,
// set-group-ID and sticky bits besides the permissions.
mode_t modeOf(const QString& path) {
    struct stat info {};
    ::lstat(QFile::encodeName(path).constData(), &info);
    return info.st_mode & 07777;
}

class KRFileManagerTest : public testing::Test {
protected:
    void SetUp() override {
        source = dir.path() + "/Src.app";
        writeFile(source + "/Contents/MacOS/run", "new", 04755);
        writeFile(source + "/Contents/Info.json", "{}");
        // The target is relative to the link's own folder, so it leads to Contents/Info.json of
        // whichever bundle holds the link.
        ASSERT_TRUE(QFile::link("../Info.json", source + "/Contents/MacOS/info-link"));
        // A link out of the bundle is copied as a link, never followed.
        ASSERT_TRUE(QFile::link(dir.path() + "/outside", source + "/Contents/out"));
        writeFile(dir.path() + "/outside/keep", "keep");
    }
    QTemporaryDir dir;
    QString source;
};

} // namespace

TEST_F(KRFileManagerTest, CopiesFoldersFilesAndLinksWithTheirModes) {
    const QString copy = dir.path() + "/Copy.app";
    ASSERT_TRUE(KRFileManager::copyItem(source, copy));
    EXPECT_EQ(contents(copy + "/Contents/MacOS/run"), "new");
    // The set-user-ID bit of the source does not travel.
    EXPECT_EQ(modeOf(copy + "/Contents/MacOS/run"), 0755u);
    // Qt gives the target as an absolute path. A link rewritten during the copy to point at the
    // source would fail here.
    EXPECT_EQ(QFileInfo(copy + "/Contents/MacOS/info-link").symLinkTarget(),
              copy + "/Contents/Info.json");
    EXPECT_TRUE(QFileInfo(copy + "/Contents/out").isSymLink());
    QString error;
    // The destination exists by now, and copying onto it must fail with a message instead of
    // merging the two.
    EXPECT_FALSE(KRFileManager::copyItem(source, copy, &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST_F(KRFileManagerTest, ReplacesThroughATemporarySiblingAndKeepsTheOldCopyOnFailure) {
    const QString installed = dir.path() + "/Installed.app";
    writeFile(installed + "/Contents/MacOS/run", "old");
    ASSERT_TRUE(KRFileManager::replaceItem(source, installed));
    EXPECT_EQ(contents(installed + "/Contents/MacOS/run"), "new");
    // Hidden entries are listed as well, so a leftover sibling starting with a dot would show up.
    // Qt's default order ignores case, which puts "outside" between the two bundles.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList({"Installed.app", "outside", "Src.app"}));

    // A source that cannot be copied (it holds a pipe): the installed copy stays whole, and no
    // sibling is left.
    ASSERT_EQ(::mkfifo(QFile::encodeName(source + "/Contents/pipe").constData(), 0600), 0);
    QString error;
    EXPECT_FALSE(KRFileManager::replaceItem(source, installed, &error));
    EXPECT_FALSE(error.isEmpty());
    // The text is "new" from the first replacement; the failed second one must not have touched
    // it.
    EXPECT_EQ(contents(installed + "/Contents/MacOS/run"), "new");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList({"Installed.app", "outside", "Src.app"}));
}

TEST_F(KRFileManagerTest, RemovesWithoutFollowingLinksAndRefusesUnsafePaths) {
    ASSERT_TRUE(KRFileManager::removeItem(source));
    EXPECT_FALSE(KRFileManager::itemExists(source));
    // The removed bundle held a link to this folder, so the file survives only if the link itself
    // was deleted.
    EXPECT_EQ(contents(dir.path() + "/outside/keep"), "keep");
    // An empty path, a relative one, the root, and a path that resolves to the root through its
    // parent step are each refused with a message.
    for (const QString& path : {QString(), QStringLiteral("relative/path"), QStringLiteral("/"),
                                QStringLiteral("/tmp/..")}) {
        QString error;
        EXPECT_FALSE(KRFileManager::removeItem(path, &error)) << path.toStdString();
        EXPECT_FALSE(error.isEmpty());
    }
    // A sibling's name is a dot, the final name, ".new-" and a suffix; the final name by itself
    // does not count.
    EXPECT_TRUE(
        KRFileManager::isTemporarySibling(".Kelvara Helper.app.new-1a2b", "Kelvara Helper.app"));
    EXPECT_FALSE(KRFileManager::isTemporarySibling("Kelvara Helper.app", "Kelvara Helper.app"));
}
