/*
 * Exercises the update check from feed to dialog. The updater tests write a feed file, store its
 * URL in a defaults domain and compare the status that the asynchronous check reports. The
 * controller tests look at the message made from a result, then at the message box a real check
 * puts up. Feed URLs live in defaults that outlast an updater, so a test must set or remove the
 * key before relying on it.
 */
#include "platform/foundation/KRMainQueue.h"
#include "platform/foundation/KRUserDefaults.h"
#include "platform/update/KRStandardUpdaterController.h"
#include "platform/update/KRUpdater.h"
#include "tests/foundation/KRTestWait.h"
#include "tests/mainapp/KRTestBundles.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QTemporaryDir>
#include <QtCore/QUrl>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMessageBox>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Turns the callback into a return value by running the wait until the optional is filled. If the
// wait times out, the expectation fails and value_or returns a default result, where value() would
// throw.
KRUpdater::Result checkOnce(KRUpdater& updater) {
    std::optional<KRUpdater::Result> result;
    updater.check([&](const KRUpdater::Result& answer) { result = answer; });
    EXPECT_TRUE(krWaitUntil([&] { return result.has_value(); }));
    return result.value_or(KRUpdater::Result{});
}

} // namespace

// Nothing is read from anywhere unless a feed is set; a set one is read once per check.
TEST(KRUpdater, ReadsAFeedOnlyWhenOneIsConfigured) {
    KRUserDefaults defaults("com.example.updater");
    // 100 is the running build that feeds are measured against: 101 is an update, 100 and 90 are
    // not.
    KRUpdater updater(defaults, 100);
    EXPECT_EQ(checkOnce(updater).status, KRUpdater::Result::NoFeed);

    QTemporaryDir dir;
    const QString feed = dir.path() + "/feed.json";
    // The updater already exists at this point, so it has to look the URL up at each check rather
    // than keep what it saw when constructed.
    defaults.setObject(QUrl::fromLocalFile(feed).toString(), KRUpdater::kFeedURLKey);
    struct Case {
        QByteArray text;
        KRUpdater::Result::Status status;
    };
    // The build number decides, not the version text: "2.0" without a build fails instead of
    // counting as newer than the running one.
    const Case cases[] = {
        {R"({"version": "1.1.0", "build": 101, "url": "https://example.org/kelvara"})",
         KRUpdater::Result::UpdateAvailable},
        {R"({"version": "1.0.0", "build": 100})", KRUpdater::Result::UpToDate},
        {R"({"version": "0.9.0", "build": 90})", KRUpdater::Result::UpToDate},
        {R"({"version": "2.0"})", KRUpdater::Result::Failed},
        {"not json", KRUpdater::Result::Failed},
    };
    for (const Case& c : cases) {
        krWriteFile(feed, c.text);
        EXPECT_EQ(checkOnce(updater).status, c.status) << c.text.toStdString();
    }
    // Build 120 exceeds 100, so the update is still reported, but its plain http link is dropped
    // and downloadURL stays empty.
    krWriteFile(feed, R"({"build": 120, "url": "http://plain.example.org"})");
    const KRUpdater::Result plain = checkOnce(updater);
    EXPECT_EQ(plain.status, KRUpdater::Result::UpdateAvailable);
    EXPECT_TRUE(plain.downloadURL.isEmpty());

    // A feed of another scheme is not read, and the check says why.
    defaults.setObject(QStringLiteral("http://example.org/feed.json"), KRUpdater::kFeedURLKey);
    const KRUpdater::Result refused = checkOnce(updater);
    EXPECT_EQ(refused.status, KRUpdater::Result::Failed);
    EXPECT_TRUE(refused.error.contains("https"));
}

// A device or a FIFO named as the feed is refused at once: neither read for ever nor waited on.
TEST(KRUpdater, ReadsOnlyARegularFileOfAtMostTheLimitAsAFeed) {
    KRUserDefaults defaults("com.example.updater.files");
    KRUpdater updater(defaults, 100);
    QTemporaryDir dir;
    const QString fifo = dir.path() + "/feed.fifo";
    // Opening a FIFO for reading normally blocks until a writer appears, and none ever does here.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString large = dir.path() + "/large.json";
    // One byte over the limit, the smallest size that must be refused.
    krWriteFile(large, QByteArray(KRUpdater::kFeedSizeLimit + 1, ' '));
    for (const QString& path : {QStringLiteral("/dev/zero"), fifo, large}) {
        defaults.setObject(QUrl::fromLocalFile(path).toString(), KRUpdater::kFeedURLKey);
        const KRUpdater::Result result = checkOnce(updater);
        EXPECT_EQ(result.status, KRUpdater::Result::Failed) << path.toStdString();
        // The error has to name the offending path, so a user can tell which configured feed was
        // refused.
        EXPECT_TRUE(result.error.contains(path)) << result.error.toStdString();
    }
    defaults.removeObject(KRUpdater::kFeedURLKey);
}

TEST(KRUpdater, KeepsAutomaticChecksAsASetting) {
    KRUserDefaults defaults("com.example.updater");
    KRUpdater updater(defaults, 100);
    EXPECT_FALSE(updater.automaticallyChecksForUpdates());
    updater.setAutomaticallyChecksForUpdates(true);
    // A second updater over the same defaults sees the value, which shows that it is stored there
    // and not just held in the first object.
    EXPECT_TRUE(KRUpdater(defaults, 100).automaticallyChecksForUpdates());
}

TEST(KRStandardUpdaterController, SaysPlainlyThatThereIsNoFeedToCheck) {
    using Result = KRUpdater::Result;
    // Fills every field whatever the status, so the expectations show which of them each message
    // uses: the error text for Failed, version and build for UpdateAvailable.
    const auto message = [](Result::Status status) {
        Result result;
        result.status = status;
        result.version = "1.1.0";
        result.build = 110;
        result.error = "no route";
        return KRStandardUpdaterController::messageForResult(result, "Kelvara", "1.0.0 (100)");
    };
    EXPECT_EQ(message(Result::NoFeed).text, "No update feed is configured.");
    EXPECT_TRUE(message(Result::NoFeed).informativeText.contains("nothing to check"));
    EXPECT_EQ(message(Result::UpToDate).text, "Kelvara is up to date.");
    EXPECT_TRUE(message(Result::UpdateAvailable).informativeText.contains("1.1.0 (110)"));
    EXPECT_EQ(message(Result::Failed).informativeText, "no route");
}

// The feed's texts are shown as they are: "%1" in a version stays, markup is not drawn and no
// link in them is followed.
TEST(KRStandardUpdaterController, ShowsTheFeedsTextsAsPlainText) {
    const QString version =
        R"(%1<b>2.0</b><img src="file:///etc/x.png"><a href="file:///etc">x</a>)";
    KRUpdater::Result result;
    result.status = KRUpdater::Result::UpdateAvailable;
    result.version = version;
    result.build = 120;
    // The version must not pass through a second placeholder substitution. With "%1
    // (%2)".arg(version).arg(120), the second call would replace the "%1" inside the version and
    // leave "%2" standing.
    EXPECT_TRUE(KRStandardUpdaterController::messageForResult(result, "Kelvara", "1.0.0 (100)")
                    .informativeText.contains(version + " (120)"));

    QTemporaryDir dir;
    const QString feed = dir.path() + "/feed.json";
    krWriteFile(feed, QJsonDocument(QJsonObject{{"version", version},
                                                {"build", 1000000},
                                                {"url", "https://example.org/kelvara"}})
                          .toJson());
    // The controller is given no defaults of its own, so the feed goes into the standard ones and
    // is removed again at the end of the test.
    KRUserDefaults& defaults = KRUserDefaults::standardUserDefaults();
    defaults.setObject(QUrl::fromLocalFile(feed).toString(), KRUpdater::kFeedURLKey);
    KRStandardUpdaterController controller(false);
    controller.checkForUpdates(nullptr);
    QMessageBox* box = nullptr;
    // The box is not handed back by checkForUpdates, so it is looked for among the application's
    // top-level widgets until one is visible. The cast gives null for other windows, hence the
    // test of box after a wait that timed out.
    EXPECT_TRUE(krWaitUntil([&] {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            box = qobject_cast<QMessageBox*>(window);
            if (box && box->isVisible()) {
                return true;
            }
        }
        return false;
    }));
    if (box) {
        const QList<QLabel*> labels = box->findChildren<QLabel*>();
        EXPECT_FALSE(labels.isEmpty());
        for (const QLabel* label : labels) {
            // QLabel's default format, Qt::AutoText, would recognise the tags in this version and
            // render them as rich text, so the format has to be set explicitly on the box's
            // labels.
            EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->text().toStdString();
            EXPECT_FALSE(label->openExternalLinks()) << label->text().toStdString();
        }
        box->close();
    }
    defaults.removeObject(KRUpdater::kFeedURLKey);
}
