/*
 * Exercises launching, finding and quitting applications with real processes, using a small peer
 * application that the build places in a bundle. Tests that launch it work on a private copy with
 * a unique identifier, so they do not meet each other's instances. Some answers arrive before the
 * call returns and others only when the main queue runs; the tests tell them apart by checking the
 * answer before any wait. The later cases cover URLs sent to a running application, quitting the
 * own process and the rule that one name has one owner.
 */
#include "core/data/KRAppLauncher.h"
#include "platform/foundation/KRApplicationIdentity.h"
#include "platform/foundation/KRBundle.h"
#include "platform/foundation/KRWorkspace.h"
#include "tests/foundation/KRTestWait.h"

#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>

#include <optional>

namespace {

const QString peerBundle = QStringLiteral(KELVARA_TEST_PEER_BUNDLE);

// The part of each path after the source folder is appended to the target, so "/a/Contents/x"
// copied from "/a" to "/b" lands at "/b/Contents/x". QFile::copy makes no folders but keeps
// permissions, which the peer's executable needs in order to start.
void copyTree(const QString& from, const QString& to) {
    QDir().mkpath(to);
    QDirIterator it(from, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        const QString target = to + source.mid(from.size());
        if (it.fileInfo().isDir()) {
            QDir().mkpath(target);
        } else {
            QFile::copy(source, target);
        }
    }
}

// A copy of the test peer's bundle in a folder whose path has spaces, with an identifier of its
// own, as an installed sibling application would be.
class InstalledPeer {
public:
    // Copies the bundle, then rewrites its Info.json with the new identifier. The copy must come
    // first, because the other keys are read from the copied file and kept.
    explicit InstalledPeer(bool ignoresQuit = false)
        : identifier(krUniqueName(QStringLiteral("com.quellar.caldrix.testpeer.p"))),
          path(folder.path() + QStringLiteral("/Install Folder/Kelvara Test Peer.app")) {
        copyTree(peerBundle, path);
        QFile info(path + QStringLiteral("/Contents/Info.json"));
        info.open(QIODevice::ReadOnly);
        QJsonObject object = QJsonDocument::fromJson(info.readAll()).object();
        info.close();
        object.insert(QStringLiteral("CFBundleIdentifier"), identifier);
        // openApp is given no arguments for the peer, so its response to quit requests is chosen
        // through its Info.json.
        object.insert(QStringLiteral("KRTestPeerIgnoresQuit"), ignoresQuit);
        info.open(QIODevice::WriteOnly | QIODevice::Truncate);
        info.write(QJsonDocument(object).toJson());
    }
    // Terminates by force so that a peer that ignores quit requests ends too. This body runs
    // before the members are destroyed, so the process is stopped before its folder is removed.
    ~InstalledPeer() {
        KRAppLauncher::terminateApp(identifier, true, [] {});
    }

    // Must stay declared before path: members are initialised in declaration order, and path is
    // built from this folder.
    QTemporaryDir folder;
    QString identifier;
    QString path;
};

// Holds the outcome of an openApp call. An empty success means no answer yet, which differs from
// an answer of false. The completion captures this object by pointer, so the object must stay in
// place until the answer has arrived.
struct Answer {
    std::optional<bool> success;
    QString error;
    KRAppLauncher::OpenCompletion completion() {
        return [this](bool ok, const QString& e) {
            success = ok;
            error = e;
        };
    }
};

// Gives 0 when nothing runs under the identifier, and otherwise the process of the first match.
pid_t pidOf(const QString& identifier) {
    const auto running = KRWorkspace::runningApplications(identifier);
    return running.empty() ? 0 : running.front().processIdentifier();
}

} // namespace

TEST(KRBundle, ReadsTheBuiltBundleLayout) {
    const KRBundle bundle(peerBundle);
    ASSERT_TRUE(bundle.isValid());
    EXPECT_EQ(bundle.bundleIdentifier(), QStringLiteral("com.quellar.caldrix.testpeer"));
    EXPECT_FALSE(bundle.buildNumber().isEmpty());
    EXPECT_EQ(bundle.executablePath(),
              peerBundle + QStringLiteral("/Contents/MacOS/Kelvara Test Peer"));
    EXPECT_TRUE(QFileInfo(bundle.executablePath()).isExecutable());
    EXPECT_TRUE(
        QFile::exists(peerBundle + QStringLiteral("/Contents/Frameworks/libKelvaraCore.so")));
    EXPECT_TRUE(QFile::exists(bundle.resourcePath() + QStringLiteral("/README.txt")));
    EXPECT_FALSE(KRBundle(QStringLiteral("/nonexistent/X.app")).isValid());
    // The test process runs outside any bundle and takes its resources from the environment.
    EXPECT_FALSE(KRBundle::mainBundle().isValid());
    EXPECT_EQ(KRBundle::resourcesPath(), qEnvironmentVariable("KELVARA_RESOURCES"));
    // A name that climbs out of the resources folder with ".." must give null.
    EXPECT_TRUE(
        KRBundle::pathForResource(QStringLiteral("../CMakeLists"), QStringLiteral("txt")).isNull());
}

TEST(KRBundle, AnApplicationFindsItsResourcesInItsBundleUnlessTheEnvironmentNamesThem) {
    // The resource folder depends on the process that asks, so the peer is run as a child with the
    // given environment and prints the folder it found.
    const auto resourcesOf = [](const QProcessEnvironment& environment) {
        QProcess peer;
        peer.setProcessEnvironment(environment);
        peer.start(peerBundle + QStringLiteral("/Contents/MacOS/Kelvara Test Peer"),
                   {QStringLiteral("resources")});
        peer.waitForFinished(60000);
        return QString::fromLocal8Bit(peer.readAllStandardOutput()).trimmed();
    };
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    EXPECT_EQ(resourcesOf(environment), qEnvironmentVariable("KELVARA_RESOURCES"));
    // With the variable gone the peer must fall back to the Resources folder of its own bundle.
    environment.remove(QStringLiteral("KELVARA_RESOURCES"));
    EXPECT_EQ(resourcesOf(environment), peerBundle + QStringLiteral("/Contents/Resources"));
}

TEST(KRAppLauncher, OpenAnswersNoAtOnceForAMissingBundle) {
    Answer answer;
    KRAppLauncher::openApp(QStringLiteral("com.quellar.caldrix.testpeer.missing"),
                           QStringLiteral("/nonexistent/Kelvara Menu.app"), answer.completion());
    // Nothing has run the main queue yet, so an answer here proves that the completion was called
    // inside openApp. A missing bundle leaves the error null, unlike a launch that fails.
    ASSERT_TRUE(answer.success.has_value());
    EXPECT_FALSE(*answer.success);
    EXPECT_TRUE(answer.error.isNull());
}

TEST(KRAppLauncher, AFailedLaunchAnswersNoWithTheErrorOnTheMainQueue) {
    QTemporaryDir folder;
    const QString path = folder.path() + QStringLiteral("/No Executable.app");
    QDir().mkpath(path + QStringLiteral("/Contents/MacOS"));
    QFile info(path + QStringLiteral("/Contents/Info.json"));
    ASSERT_TRUE(info.open(QIODevice::WriteOnly));
    // The description is readable but names an executable that is not created, so the bundle is
    // accepted and the launch itself fails.
    info.write(
        R"({"CFBundleIdentifier": "com.quellar.caldrix.broken", "CFBundleExecutable": "gone"})");
    info.close();

    // Keeps whatever the failed launch writes to stderr out of the test output; the captured text
    // is dropped.
    testing::internal::CaptureStderr();
    Answer answer;
    KRAppLauncher::openApp(krUniqueName(QStringLiteral("com.quellar.caldrix.broken.b")), path,
                           answer.completion());
    // Still empty here, since this answer is delivered on the main queue, which runs only inside
    // the wait below.
    EXPECT_FALSE(answer.success.has_value());
    ASSERT_TRUE(krWaitUntil([&] { return answer.success.has_value(); }));
    testing::internal::GetCapturedStderr();
    EXPECT_FALSE(*answer.success);
    EXPECT_TRUE(answer.error.contains(QStringLiteral("No Executable.app/Contents/MacOS/gone")))
        << qPrintable(answer.error);
}

TEST(KRAppLauncher, OpensACopiedBundleOnceRelaunchesByForceAndTerminatesWithQuit) {
    InstalledPeer peer;
    Answer opened;
    KRAppLauncher::openApp(peer.identifier, peer.path, opened.completion());
    EXPECT_FALSE(opened.success.has_value()); // answered on the main queue
    ASSERT_TRUE(krWaitUntil([&] { return opened.success.has_value(); }));
    EXPECT_TRUE(*opened.success);
    EXPECT_TRUE(opened.error.isNull());
    // A successful launch does not mean that the peer already counts as running, so this is waited
    // for separately.
    ASSERT_TRUE(krWaitUntil([&] { return KRAppLauncher::isAppRunning(peer.identifier); }));
    const pid_t first = pidOf(peer.identifier);

    // Already running: NO at once, and nothing new is started.
    Answer again;
    KRAppLauncher::openApp(peer.identifier, peer.path, false, again.completion());
    ASSERT_TRUE(again.success.has_value());
    EXPECT_FALSE(*again.success);
    // Gives a launch started by mistake time to show up before the process is compared with the
    // first one.
    KRMainQueue::drainFor(std::chrono::milliseconds(100));
    EXPECT_EQ(pidOf(peer.identifier), first);

    Answer relaunched;
    KRAppLauncher::openApp(peer.identifier, peer.path, true, relaunched.completion());
    ASSERT_TRUE(krWaitUntil([&] { return relaunched.success.has_value(); }));
    EXPECT_TRUE(*relaunched.success);
    // During a relaunch the identifier may briefly have no process, or still the old one, so the
    // wait needs a process that is neither 0 nor the first.
    ASSERT_TRUE(krWaitUntil([&] {
        const pid_t now = pidOf(peer.identifier);
        return now != 0 && now != first;
    }));

    bool done = false;
    KRAppLauncher::terminateApp(peer.identifier, false, [&] { done = true; });
    // Checked without a wait: terminateApp calls the completion before it returns, and by then the
    // peer is gone.
    EXPECT_TRUE(done);
    EXPECT_FALSE(KRAppLauncher::isAppRunning(peer.identifier));

    // It ran from its copy, so it can now be launched by its identifier alone.
    EXPECT_EQ(KRWorkspace::pathForApplication(peer.identifier), peer.path);
    ASSERT_TRUE(KRWorkspace::launchApplication(peer.identifier));
    EXPECT_TRUE(krWaitUntil([&] { return KRAppLauncher::isAppRunning(peer.identifier); }));
}

TEST(KRWorkspace, AURLGoesToTheRunningApplicationAndNowhereWithoutOne) {
    QString error;
    EXPECT_FALSE(KRWorkspace::openURL(QStringLiteral("caldrix://fan_rule/2"),
                                      QStringLiteral("com.quellar.caldrix.testpeer.nowhere"),
                                      &error));
    EXPECT_TRUE(error.contains(QStringLiteral("com.quellar.caldrix.testpeer.nowhere")))
        << qPrintable(error);

    // A running application takes it over the bus; nothing else is started.
    InstalledPeer peer;
    // A null completion is accepted when the caller does not need the answer.
    KRAppLauncher::openApp(peer.identifier, peer.path, nullptr);
    ASSERT_TRUE(krWaitUntil([&] { return KRAppLauncher::isAppRunning(peer.identifier); }));
    const pid_t running = pidOf(peer.identifier);
    error.clear();
    EXPECT_TRUE(
        KRWorkspace::openURL(QStringLiteral("caldrix://fan_rule/2"), peer.identifier, &error))
        << qPrintable(error);
    // Leaves time for a second instance to appear; the unchanged process shows that the URL went
    // to the one already running.
    KRMainQueue::drainFor(std::chrono::milliseconds(200));
    EXPECT_EQ(pidOf(peer.identifier), running);
}

TEST(KRAppLauncher, TerminateOfAnIdentifierThatIsNotRunningCompletesAtOnce) {
    bool done = false;
    KRAppLauncher::terminateApp(krUniqueName(QStringLiteral("com.quellar.caldrix.none.n")), false,
                                [&] { done = true; });
    EXPECT_TRUE(done);
}

TEST(KRAppLauncher, TerminateGivesUpAtTheWaitLimitOnAnAppThatIgnoresQuitAndSigterm) {
    InstalledPeer peer(true);
    Answer opened;
    KRAppLauncher::openApp(peer.identifier, peer.path, opened.completion());
    ASSERT_TRUE(krWaitUntil([&] { return KRAppLauncher::isAppRunning(peer.identifier); }));

    bool done = false;
    KRAppLauncher::terminateApp(peer.identifier, false, [&] { done = true; });
    // The completion also runs when the wait limit passes, so it does not mean that the
    // application has ended. Callers must ask isAppRunning, and only the forced call below ends
    // this peer.
    EXPECT_TRUE(done);
    EXPECT_TRUE(KRAppLauncher::isAppRunning(peer.identifier));

    KRAppLauncher::terminateApp(peer.identifier, true, [] {});
    EXPECT_FALSE(KRAppLauncher::isAppRunning(peer.identifier));
}

TEST(KRAppLauncher, TerminatingTheOwnIdentifierQuitsAfterTheCurrentWorkWithoutWaiting) {
    KRApplicationIdentity identity;
    const QString name = krUniqueName(QStringLiteral("com.quellar.caldrix.self.s"));
    ASSERT_TRUE(identity.claim(name));
    int quits = 0;
    identity.setQuitHandler([&] { ++quits; });
    // Both kinds of termination are treated alike for the own identifier: each completes at once
    // and queues one call of the quit handler.
    for (bool force : {false, true}) {
        bool done = false;
        KRAppLauncher::terminateApp(name, force, [&] { done = true; });
        EXPECT_TRUE(done);
    }
    // The handler has not run yet, so the work in progress can finish first. Draining the queue
    // then runs both requests.
    EXPECT_EQ(quits, 0);
    KRMainQueue::drain();
    EXPECT_EQ(quits, 2);
    // The handler here only counts, so the process still holds the name and counts as running.
    EXPECT_TRUE(KRAppLauncher::isAppRunning(name));
}

TEST(KRApplicationIdentity, ASecondInstanceCannotTakeTheName) {
    const QString name = krUniqueName(QStringLiteral("com.quellar.caldrix.second.s"));
    KRApplicationIdentity first;
    ASSERT_TRUE(first.claim(name));
    KRApplicationIdentity second;
    EXPECT_FALSE(second.claim(name));

    // The first refusal came from within one process; this repeats the claim from another, which
    // reports the result through its exit code.
    QProcess other;
    other.setProcessChannelMode(QProcess::ForwardedChannels);
    other.start(peerBundle + QStringLiteral("/Contents/MacOS/Kelvara Test Peer"),
                {QStringLiteral("claim"), name});
    ASSERT_TRUE(other.waitForFinished(60000));
    EXPECT_EQ(other.exitCode(), 3);
}
