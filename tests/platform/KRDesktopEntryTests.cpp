/*
 * Checks the path from a program and its arguments to a desktop entry on disk and back. The first
 * tests work on text alone, quoting, serializing, parsing and splitting it again. The later ones
 * let the launch agent domain and the launch services write such entries into the folders named by
 * XDG_CONFIG_HOME and XDG_DATA_HOME, and read them back. Those two variables must therefore be set
 * before the tests run.
 */
#include "platform/foundation/KRBundle.h"
#include "platform/foundation/KRDesktopEntry.h"
#include "platform/foundation/KRLaunchServices.h"
#include "platform/launchd/KRLaunchAgentDomain.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Creates the parent folders first, since opening a file for writing does not. A failed ASSERT
// here returns only from this helper; the calling test goes on.
void writeFile(const QString& path, const QByteArray& text) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

} // namespace

// The Exec line as the desktop reads it: quoted where a character is reserved, with the
// string escapes of the file on top (a backslash in a quoted argument becomes four).
TEST(KRDesktopEntry, QuotesExecArgumentsAndReadsThemBack) {
    // One argument in its three forms: as the program gets it, as the Exec value with quoting, and
    // as the line in the file with string escapes added.
    struct Case {
        QString argument;
        QString exec;
        QByteArray line;
    };
    // In the backslash case, one backslash becomes two in the Exec value and four in the file. A
    // percent sign is doubled, but does not bring quotes with it.
    const Case cases[] = {
        {"/opt/kelvara/helper", "/opt/kelvara/helper", "Exec=/opt/kelvara/helper"},
        {"/home/a b/Kelvara Helper", "\"/home/a b/Kelvara Helper\"",
         "Exec=\"/home/a b/Kelvara Helper\""},
        {"/tmp/it's $HOME", "\"/tmp/it's \\$HOME\"", "Exec=\"/tmp/it's \\\\$HOME\""},
        {"/tmp/back\\slash", "\"/tmp/back\\\\slash\"", "Exec=\"/tmp/back\\\\\\\\slash\""},
        {"/tmp/\"q\" `c`", "\"/tmp/\\\"q\\\" \\`c\\`\"", "Exec=\"/tmp/\\\\\"q\\\\\" \\\\`c\\\\`\""},
        {"/tmp/100%", "/tmp/100%%", "Exec=/tmp/100%%"},
    };
    for (const Case& c : cases) {
        const auto exec = KRDesktopEntry::execLine({c.argument});
        ASSERT_TRUE(exec) << c.argument.toStdString();
        EXPECT_EQ(*exec, c.exec);
        KRDesktopEntry entry;
        entry.setValue("Exec", *exec);
        // The line breaks on both sides make this match a whole line, so a longer line that merely
        // contains the text does not pass.
        EXPECT_TRUE(entry.serialized().contains("\n" + c.line + "\n"))
            << entry.serialized().toStdString();
        const auto read = KRDesktopEntry::parse(entry.serialized());
        ASSERT_TRUE(read);
        // Parsing takes off the file's escapes and splitting takes off the quoting, so both layers
        // must cancel out to give the first argument again.
        EXPECT_EQ(KRDesktopEntry::splitExecLine(read->value("Exec")),
                  std::optional<QStringList>(QStringList{c.argument}));
    }
    // An equals sign in the program's path or a line break in an argument gives no Exec line at
    // all, rather than an altered one.
    EXPECT_FALSE(KRDesktopEntry::execLine({"/tmp/a=b"}));
    EXPECT_FALSE(KRDesktopEntry::execLine({"/tmp/line\nbreak"}));
    // The second list is for field codes: %u is appended bare and its percent sign is not doubled,
    // unlike one in an ordinary argument.
    EXPECT_EQ(KRDesktopEntry::execLine({"/a b"}, {"%u"}), QStringLiteral("\"/a b\" %u"));
    EXPECT_EQ(KRDesktopEntry::splitExecLine("\"/a b\" %u"),
              std::optional<QStringList>(QStringList{"/a b", "%u"}));
    // An unclosed quote or an unquoted semicolon fails the whole split; no partial list comes
    // back.
    EXPECT_FALSE(KRDesktopEntry::splitExecLine("\"/open quote"));
    EXPECT_FALSE(KRDesktopEntry::splitExecLine("/bin/sh -c a;b"));
}

TEST(KRDesktopEntry, ReadsOnlyItsOwnGroupAndRejectsOtherFiles) {
    // The same key stands in a foreign group before the right one and twice within it, and the
    // first value of the right group must win. In the comment, \s is read as a space and \t as a
    // tab.
    const auto entry = KRDesktopEntry::parse("# comment\n[Other]\nName=No\n[Desktop Entry]\n"
                                             "Name=Yes\nName=Second\nComment=\\sLead\\ttab\n");
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->value("Name"), "Yes");
    EXPECT_EQ(entry->value("Comment"), " Lead\ttab");
    EXPECT_TRUE(entry->value("Missing").isNull());
    // A key before any group is refused, and so is a value whose bytes are not valid UTF-8.
    EXPECT_FALSE(KRDesktopEntry::parse("Name=Loose\n"));
    EXPECT_FALSE(KRDesktopEntry::parse("[Desktop Entry]\nName=\xff\xfe\n"));
}

TEST(KRLaunchAgentDomain, WritesReadsAndRemovesAUserAgent) {
    const KRLaunchAgentDomain domain;
    ASSERT_EQ(domain.folder(), qEnvironmentVariable("XDG_CONFIG_HOME") + "/autostart");
    KRLaunchJob job;
    job.label = "com.example.agent";
    job.displayName = "Example";
    // The spaces in this path force quoting in the Exec line; without it the path would read back
    // as several arguments.
    job.program = "/home/u/App Support/Ex Helper.app/Contents/MacOS/Ex Helper";
    job.programArguments = {job.program};
    QString error;
    ASSERT_TRUE(domain.submitJob(job, &error)) << error.toStdString();
    EXPECT_TRUE(QFile::exists(domain.folder() + "/com.example.agent.desktop"));

    const auto read = domain.jobWithLabel("com.example.agent");
    ASSERT_TRUE(read);
    EXPECT_EQ(read->program, job.program);
    EXPECT_EQ(read->programArguments, QStringList{job.program});
    EXPECT_TRUE(read->runAtLoad);
    EXPECT_FALSE(read->hidden);
    ASSERT_EQ(domain.jobs().size(), 1u);

    // An entry the user hid is still read, and says so.
    writeFile(domain.folder() + "/hidden.one.desktop",
              "[Desktop Entry]\nType=Application\nName=H\nExec=/bin/true\nHidden=true\n");
    // This file has no group, so it yields no job and is left out of the list: the agent and the
    // hidden entry make two.
    writeFile(domain.folder() + "/broken.desktop", "not an entry");
    EXPECT_TRUE(domain.jobWithLabel("hidden.one")->hidden);
    EXPECT_FALSE(domain.jobWithLabel("broken"));
    EXPECT_EQ(domain.jobs().size(), 2u);

    EXPECT_TRUE(domain.removeJob("com.example.agent"));
    EXPECT_FALSE(domain.jobWithLabel("com.example.agent"));
    // The first removal took the entry away, so a second one for the same label must report
    // failure.
    EXPECT_FALSE(domain.removeJob("com.example.agent", &error));
    // The label becomes the file name, so one with a parent path in it would lead out of the
    // folder and must be refused.
    EXPECT_FALSE(domain.submitJob({"../escape", "", "/bin/true", {}, true, false}, &error));
    EXPECT_FALSE(KRLaunchAgentDomain::isValidLabel(".hidden"));
}

TEST(KRLaunchServices, DeclaresTheBundlesURLSchemesInItsDesktopEntry) {
    QTemporaryDir folder;
    const QString bundle = folder.path() + "/My App.app";
    writeFile(bundle + "/Contents/Info.json",
              R"({"CFBundleIdentifier": "com.example.app", "CFBundleName": "My App",
                  "CFBundleExecutable": "My App", "CFBundleVersion": "7",
                  "CFBundleURLTypes": [{"CFBundleURLSchemes": ["Example", "bad scheme"]}]})");
    writeFile(bundle + "/Contents/MacOS/My App", "#!/bin/sh\n");
    const KRBundle app(bundle);
    // The scheme is put in lower case, and the one with a space in it is dropped.
    EXPECT_EQ(KRLaunchServices::urlSchemes(app), QStringList{"example"});
    QString error;
    ASSERT_TRUE(KRLaunchServices::registerBundle(app, &error)) << error.toStdString();
    const QString path = KRLaunchServices::desktopEntryPath("com.example.app");
    EXPECT_EQ(path,
              qEnvironmentVariable("XDG_DATA_HOME") + "/applications/com.example.app.desktop");
    const auto entry = KRDesktopEntry::read(path);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->value("MimeType"), "x-scheme-handler/example;");
    // The executable's path has a space yet comes back as one argument. The %u after it is where
    // the desktop puts the URL it opens.
    EXPECT_EQ(KRDesktopEntry::splitExecLine(entry->value("Exec")),
              std::optional<QStringList>(QStringList{app.executablePath(), "%u"}));
    EXPECT_TRUE(KRLaunchServices::unregisterBundle("com.example.app"));
    EXPECT_FALSE(QFile::exists(path));
    // An identifier that is not a plain file name has no entry path.
    EXPECT_TRUE(KRLaunchServices::desktopEntryPath("../x").isNull());
}
