/*
 * Exercises the switching on and off of the helper's login agent, which is kept as a desktop entry
 * named after its label. The fixture builds a helper bundle in a temporary folder and works out
 * the program and the entry path from it; configure() makes one call and gathers what its
 * completion reported. The tests then read the entry back from disk, because a reported success
 * alone would not show whether it was written, kept or removed.
 */
#include "app/main/KRAppAgent.h"
#include "app/shell/KRAnalyticsHelper.h"
#include "app/shell/KRTelemetrySink.h"
#include "core/data/KRFileManagerExtension.h"
#include "platform/foundation/KRBundle.h"
#include "platform/foundation/KRDesktopEntry.h"
#include "platform/launchd/KRLaunchAgentDomain.h"
#include "tests/mainapp/KRTestBundles.h"

#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const QString kLabel = QStringLiteral("com.quellar.caldrix.helper.agent");

// The calls are counted apart from the result, so a completion that never runs and one that runs
// twice both show up. With calls at 0, success is still false.
struct Outcome {
    int calls = 0;
    bool success = false;
    std::optional<KRError> error;
};

// The completion writes into a local variable through a reference, so it has to run before
// configAppAgent returns. A later call would write to an object that no longer exists.
Outcome configure(const QString& appPath, bool openAtLogin, bool remove) {
    Outcome outcome;
    KRAppAgent::configAppAgent(appPath, kLabel, openAtLogin, remove,
                               [&outcome](bool success, const std::optional<KRError>& error) {
                                   ++outcome.calls;
                                   outcome.success = success;
                                   outcome.error = error;
                               });
    return outcome;
}

class KRAppAgentTest : public testing::Test {
protected:
    void SetUp() override {
        // The install folder's path has spaces, as the real one may.
        helper = dir.path() + "/Application Support/Kelvara/Kelvara Helper.app";
        // Made before the next line, which asks the bundle for its executable.
        krMakeBundle(helper, "com.quellar.caldrix.helper", 100);
        program = KRBundle(helper).executablePath();
        entry = domain.entryPath(kLabel);
    }
    QTemporaryDir dir;
    QString helper;
    QString program;
    KRLaunchAgentDomain domain;
    QString entry;
};

} // namespace

TEST_F(KRAppAgentTest, OnAndNotLoadedWritesAQuotedEntryOnce) {
    const Outcome outcome = configure(helper, true, false);
    EXPECT_EQ(outcome.calls, 1);
    EXPECT_TRUE(outcome.success);
    EXPECT_FALSE(outcome.error);
    const QByteArray text = krReadFile(entry);
    // The path contains spaces, and in a desktop entry an unquoted space would split Exec into a
    // program and its arguments. The line breaks on both sides make sure that nothing else stands
    // on the line.
    EXPECT_TRUE(text.contains("\nExec=\"" + program.toUtf8() + "\"\n")) << text.toStdString();
    EXPECT_TRUE(KRAppAgent::isJobLoaded(domain, kLabel, program));
    // An entry for another copy, or one the user hid, is no loaded agent: it is written anew.
    for (const QByteArray& stale : {QByteArray("Exec=/old/place/Kelvara Helper\n"),
                                    "Exec=\"" + program.toUtf8() + "\"\nHidden=true\n"}) {
        // The first stale entry names another program; the second names the right one but is
        // hidden, which the desktop entry standard treats as deleted. Each replaces the good
        // entry, must not count as loaded, and is repaired by one more call.
        krWriteFile(entry, "[Desktop Entry]\nType=Application\nName=Old\n" + stale);
        EXPECT_FALSE(KRAppAgent::isJobLoaded(domain, kLabel, program));
        EXPECT_EQ(configure(helper, true, false).calls, 1);
        EXPECT_TRUE(KRAppAgent::isJobLoaded(domain, kLabel, program));
    }
}

TEST_F(KRAppAgentTest, OnAndLoadedWritesNothing) {
    ASSERT_TRUE(configure(helper, true, false).success);
    // Marked, so a rewrite would show.
    krWriteFile(entry, krReadFile(entry) + "X-Test=kept\n");
    const Outcome outcome = configure(helper, true, false);
    EXPECT_EQ(outcome.calls, 1);
    EXPECT_TRUE(outcome.success);
    // The extra line would be lost in a rewrite, so finding it shows that a loaded agent's entry
    // is left as it is.
    EXPECT_TRUE(krReadFile(entry).contains("X-Test=kept"));
}

TEST_F(KRAppAgentTest, OffLeavesTheEntryUnlessRemovalIsAsked) {
    ASSERT_TRUE(configure(helper, true, false).success);
    // With opening at login off and no removal asked there is nothing to do, and that counts as
    // success.
    Outcome outcome = configure(helper, false, false);
    EXPECT_EQ(outcome.calls, 1);
    EXPECT_TRUE(outcome.success);
    EXPECT_TRUE(QFile::exists(entry));

    outcome = configure(helper, false, true);
    EXPECT_EQ(outcome.calls, 1);
    EXPECT_TRUE(outcome.success);
    EXPECT_FALSE(QFile::exists(entry));
    // The entry went with the call before, so this removal finds none: it fails with an error,
    // still in a single completion.
    outcome = configure(helper, false, true);
    EXPECT_EQ(outcome.calls, 1);
    EXPECT_FALSE(outcome.success);
    EXPECT_TRUE(outcome.error);
}

TEST_F(KRAppAgentTest, AFailedAddIsReportedOnceAndLogged) {
    // Tracking is set up first, so that the failure has somewhere to be logged.
    KRAnalyticsHelper::shared().initializeTracking(KRAnalyticsHelper::CrashReporter::Skip);
    const Outcome outcome = configure(dir.path() + "/Missing.app", true, false);
    EXPECT_EQ(outcome.calls, 1);
    EXPECT_FALSE(outcome.success);
    ASSERT_TRUE(outcome.error);
    // The error names the bundle that could not be used, and the logged event below carries the
    // same name.
    EXPECT_TRUE(outcome.error->localizedDescription().contains("Missing.app"));
    EXPECT_FALSE(QFile::exists(entry));
    const QByteArray events = krReadFile(KRTelemetrySink::shared().path());
    EXPECT_TRUE(events.contains("[Flow] Launch Agent Failed")) << events.toStdString();
    EXPECT_TRUE(events.contains("Missing.app"));
}

TEST_F(KRAppAgentTest, TheHelpersAgentIsValidOnlyForTheInstalledHelper) {
    // The validity check takes no path: it looks at the fixed install place, so this test builds
    // its bundle there and not in the temporary folder.
    const QString installed = KRFileManagerExtension::helperAppPath();
    EXPECT_FALSE(KRAppAgent::isHelperAgentJobValid());
    krMakeBundle(installed, "com.quellar.caldrix.helper", 100);
    ASSERT_TRUE(configure(installed, true, false).success);
    EXPECT_TRUE(KRAppAgent::isHelperAgentJobValid());
    KRAppAgent::removeHelperAgent();
    EXPECT_FALSE(KRAppAgent::isHelperAgentJobValid());
    // A second removal, with no entry left, has to pass quietly.
    KRAppAgent::removeHelperAgent();
}
