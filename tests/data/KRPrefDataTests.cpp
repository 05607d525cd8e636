/*
 * Checks how preference writes become distributed notifications and how the center delivers them.
 * A setter given a notification name stores the value first and then queues a post with the key,
 * the value and the app mode; without a name it only stores. Recorders registered with the shared
 * default center collect what comes back, which needs the main queue to run, so tests wait with
 * krWaitUntil or drainFor before they look.
 */
#include "core/data/KRDataManager.h"
#include "core/data/KRPrefData.h"
#include "platform/foundation/KRDistributedNotificationCenter.h"
#include "tests/foundation/KRTestWait.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

// Keeps the name and payload of each delivery. Recorders given the same vector also append
// themselves to it, which exposes the order across observers; the vector is borrowed and has to
// outlive their deliveries.
class Recorder : public KRDistributedNotificationObserver {
public:
    explicit Recorder(std::vector<Recorder*>* order = nullptr) : order_(order) {}
    void distributedNotificationReceived(const QString& name, const QVariantMap& info) override {
        received.push_back({name, info});
        if (order_) {
            order_->push_back(this);
        }
    }
    std::vector<std::pair<QString, QVariantMap>> received;

private:
    std::vector<Recorder*>* order_;
};

} // namespace

TEST(KRPrefData, ReadsReturnDefaultsForAbsentKeysWithoutWritingThem) {
    KRPrefData prefs;
    const QString key = krUniqueName(QStringLiteral("KRAbsentKey"));
    EXPECT_FALSE(prefs.objectForKey(key).isValid());
    EXPECT_EQ(prefs.objectForKey(key, 5), QVariant(5));
    // The 5 was handed back for that one call and not stored, so the key is still absent.
    EXPECT_FALSE(prefs.objectForKey(key).isValid());
    EXPECT_EQ(prefs.integerForKey(key), 0);
    EXPECT_FALSE(prefs.boolForKey(key));
    EXPECT_EQ(prefs.doubleForKey(key), 0.0);
    EXPECT_TRUE(prefs.stringForKey(key).isNull());
    EXPECT_EQ(prefs.userDefaults().suiteName(), QStringLiteral("group.com.quellar.caldrix"));
}

TEST(KRPrefData, BroadcastSetterWritesFirstThenPostsKeyValueAndAppModeInOrder) {
    // Set before any post, since the payload carries the mode; KRAppModeMain appears there as 3.
    KRDataManager::setAppMode(KRAppModeMain);
    KRPrefData prefs;
    const QString name = krUniqueName(QStringLiteral("KRTestDidChangeNotification"));
    auto recorder = std::make_shared<Recorder>();
    KRDistributedNotificationCenter::defaultCenter().addObserver(recorder, name);

    prefs.setObject(10, QStringLiteral("KRTestKey"), name);
    // Written before the call returns; the post leaves only after this main-queue work.
    EXPECT_EQ(KRPrefData().integerForKey(QStringLiteral("KRTestKey")), 10);
    EXPECT_TRUE(recorder->received.empty());

    // Posts from another thread keep their order too.
    std::thread([&] {
        // The join after this loop ends the 19 writes before the removal is queued, which fixes
        // the expected order.
        for (int i = 11; i < 30; ++i) {
            prefs.setObject(i, QStringLiteral("KRTestKey"), name);
        }
    }).join();
    prefs.setObject(QVariant(), QStringLiteral("KRTestKey"), name);
    prefs.setObject(1, QStringLiteral("KRQuietKey"));
    prefs.setObject(2, QStringLiteral("KRQuietKey"), QString());

    // One post for 10, nineteen for 11 to 29 and one for the removal make 21; the two quiet writes
    // add none.
    ASSERT_TRUE(krWaitUntil([&] { return recorder->received.size() == 21; }));
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(recorder->received[i].second, (QVariantMap{{QStringLiteral("KRTestKey"), 10 + i},
                                                             {QStringLiteral("appMode"), 3u}}));
    }
    // A nil value removes the key and the post carries only the app mode.
    EXPECT_EQ(recorder->received.back().second, (QVariantMap{{QStringLiteral("appMode"), 3u}}));
    EXPECT_FALSE(prefs.objectForKey(QStringLiteral("KRTestKey")).isValid());
    EXPECT_EQ(prefs.integerForKey(QStringLiteral("KRQuietKey")), 2);
    // Leaves time for a surplus post to arrive, which the final count would then reveal.
    KRMainQueue::drainFor(std::chrono::milliseconds(50));
    EXPECT_EQ(recorder->received.size(), 21u);
}

TEST(KRDistributedNotificationCenter, OneDeliveryPerObserverInOrderWithNestedValuesMadePlain) {
    const QString name = krUniqueName(QStringLiteral("KRNestedNotification"));
    std::vector<Recorder*> order;
    auto later = std::make_shared<Recorder>(&order);
    auto recorder = std::make_shared<Recorder>(&order);
    auto gone = std::make_shared<Recorder>(&order);
    auto& center = KRDistributedNotificationCenter::defaultCenter();
    center.addObserver(later, name);
    center.addObserver(gone, name);
    center.addObserver(recorder, name);
    // A second registration for the same name must neither add a delivery nor move the observer
    // from its first place.
    center.addObserver(later, name);
    // Drops the only owner. The center must not keep the observer alive, so the expected order
    // below leaves it out.
    gone.reset();

    const QVariantMap info{
        {QStringLiteral("items"),
         QVariantList{QVariantMap{{QStringLiteral("key"), QStringLiteral("TC0P")},
                                  {QStringLiteral("enabled"), true}},
                      QVariantMap{{QStringLiteral("list"), QVariantList{1, 2.5}}}}},
        {QStringLiteral("count"), QVariant::fromValue<qlonglong>(2)},
    };
    // Capturing starts before the rejected post, whose message goes to stderr while the call
    // itself just returns false.
    testing::internal::CaptureStderr();
    EXPECT_TRUE(center.postNotification(name, info));
    EXPECT_FALSE(center.postNotification(QStringLiteral("not a name")));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("not a valid notification name"),
              std::string::npos);
    ASSERT_TRUE(krWaitUntil([&] { return !recorder->received.empty(); }));
    // Keeps listening after the first arrival, so that a duplicate delivery would show in the
    // counts.
    KRMainQueue::drainFor(std::chrono::milliseconds(50));
    ASSERT_EQ(recorder->received.size(), 1u);
    EXPECT_EQ(order, (std::vector<Recorder*>{later.get(), recorder.get()}));
    const QVariantMap got = recorder->received.front().second;
    EXPECT_EQ(got, info);
    const QVariantList items = got.value(QStringLiteral("items")).toList();
    ASSERT_EQ(items.size(), 2);
    // The types are pinned at both nesting levels: receivers must get ordinary Qt maps and lists,
    // not a wrapper belonging to the transport.
    EXPECT_EQ(items[0].typeId(), QMetaType::QVariantMap);
    EXPECT_EQ(items[1].toMap().value(QStringLiteral("list")).typeId(), QMetaType::QVariantList);
}
