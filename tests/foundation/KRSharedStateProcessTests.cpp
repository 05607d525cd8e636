/*
 * Starts a separate peer program and checks that settings written in one process are seen whole in
 * another. In the first test three peers fill the shared suite at the same time and this process
 * counts the keys that got lost. In the second a value goes out with a change notification, and
 * the peer answers with the value it read for that key. The waits in that exchange run the main
 * queue through krWaitUntil.
 */
#include "core/data/KRDataManager.h"
#include "core/data/KRPrefData.h"
#include "platform/foundation/KRDistributedNotificationCenter.h"
#include "tests/foundation/KRTestWait.h"

#include <QtCore/QProcess>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

const QString peerProgram =
    QStringLiteral(KELVARA_TEST_PEER_BUNDLE "/Contents/MacOS/Kelvara Test Peer");

class Recorder : public KRDistributedNotificationObserver {
public:
    void distributedNotificationReceived(const QString&, const QVariantMap& info) override {
        received.push_back(info);
    }
    std::vector<QVariantMap> received;
};

} // namespace

TEST(KRSharedStateProcesses, ThreeProcessesWritingDifferentKeysLoseNone) {
    const int count = 1000;
    // All writers are started before the first wait, so their writes overlap. QProcess can be
    // neither copied nor moved, hence the pointers.
    std::vector<std::unique_ptr<QProcess>> writers;
    for (int p = 0; p < 3; ++p) {
        auto writer = std::make_unique<QProcess>();
        writer->setProcessChannelMode(QProcess::ForwardedChannels);
        writer->start(peerProgram, {QStringLiteral("write"), QStringLiteral("KRWriter%1_").arg(p),
                                    QString::number(count)});
        writers.push_back(std::move(writer));
    }
    for (auto& writer : writers) {
        ASSERT_TRUE(writer->waitForFinished(240000));
        EXPECT_EQ(writer->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(writer->exitCode(), 0);
    }
    const QVariantMap all = KRPrefData().userDefaults().dictionaryRepresentation();
    int missing = 0;
    for (int p = 0; p < 3; ++p) {
        for (int i = 0; i < count; ++i) {
            const QVariant value = all.value(QStringLiteral("KRWriter%1_%2").arg(p).arg(i));
            // isValid() matters for i = 0: a lost KRWriter0_0 would also convert to 0 and pass for
            // written.
            missing += value.isValid() && value.toInt() == i ? 0 : 1;
        }
    }
    EXPECT_EQ(missing, 0);
}

TEST(KRSharedStateProcesses, AnotherProcessReadsTheWrittenValueWhenTheNotificationArrives) {
    KRDataManager::setAppMode(KRAppModeMain);
    const QString name = krUniqueName(QStringLiteral("KRTestValueDidChangeNotification"));
    const QString reply = krUniqueName(QStringLiteral("KRTestEchoNotification"));
    const QString key = krUniqueName(QStringLiteral("KRTestEchoKey"));
    auto recorder = std::make_shared<Recorder>();
    // Observing starts before the peer does, or its one "ready" reply could be missed.
    KRDistributedNotificationCenter::defaultCenter().addObserver(recorder, reply);

    QProcess peer;
    peer.setProcessChannelMode(QProcess::ForwardedChannels);
    peer.start(peerProgram, {QStringLiteral("echo"), name, reply, key});
    ASSERT_TRUE(krWaitUntil([&] { return !recorder->received.empty(); }));
    EXPECT_TRUE(recorder->received.front().value(QStringLiteral("ready")).toBool());

    KRPrefData prefs;
    for (int i = 1; i <= 20; ++i) {
        // Without the clear, the reply to i - 1 would end the wait at once.
        recorder->received.clear();
        prefs.setObject(i, key, name);
        ASSERT_TRUE(krWaitUntil([&] { return !recorder->received.empty(); }));
        EXPECT_EQ(recorder->received.front().value(QStringLiteral("value")).toInt(), i);
    }
    // The echoing peer stays in its event loop and does not exit by itself.
    peer.kill();
    peer.waitForFinished();
}
