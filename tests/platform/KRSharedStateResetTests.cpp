#include "platform/foundation/KRMainQueue.h"
#include "platform/foundation/KRUserDefaults.h"
#include "platform/process/KRSharedInstance.h"
#include "platform/process/KRSharedStateReset.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

// Resets run the newest first, once: what a reset registers in turn runs in a later round.
TEST(KRSharedStateReset, RunsTheNewestFirstAndForgetsWhatRan) {
    std::string order;
    KRSharedStateReset::add([&] { order += 'a'; });
    KRSharedStateReset::add([&] {
        order += 'b';
        KRSharedStateReset::add([&] { order += 'c'; });
    });
    KRSharedStateReset::resetAll();
    EXPECT_EQ(order, "bac");
    KRSharedStateReset::resetAll();
    EXPECT_EQ(order, "bac");
}

// The first instance is made with the holder; after a reset the next use makes a new one, which
// a later reset drops again.
TEST(KRSharedStateReset, ASharedInstanceIsMadeAgainAfterAReset) {
    int made = 0;
    KRSharedInstance<int> holder([&] { return std::make_shared<int>(++made); });
    const std::weak_ptr<int> first = holder.get();
    EXPECT_EQ(*holder.get(), 1);
    KRSharedStateReset::resetAll();
    EXPECT_TRUE(first.expired());
    EXPECT_EQ(*holder.get(), 2);
    EXPECT_EQ(*holder.get(), 2);
    KRSharedStateReset::resetAll();
    EXPECT_EQ(*holder.get(), 3);
    KRSharedStateReset::resetAll();
}

// Work posted before a reset never runs after it, delayed or not; work posted afterwards does.
TEST(KRSharedStateReset, TheMainQueueDropsWhatWasPostedBefore) {
    int ran = 0;
    KRMainQueue::asyncAfter(std::chrono::milliseconds(20), [&] { ++ran; });
    // The delayed block is on its timer now.
    KRMainQueue::drain();
    KRMainQueue::async([&] { ++ran; });
    KRSharedStateReset::resetAll();
    KRMainQueue::async([&] { ran += 10; });
    KRMainQueue::drainFor(std::chrono::milliseconds(60));
    EXPECT_EQ(ran, 10);
}

// The standard defaults live in the folders of the test that uses them.
TEST(KRSharedStateReset, TheStandardDefaultsFollowTheConfigurationFolder) {
    const QString before = KRUserDefaults::standardUserDefaults().stringForKey(QStringLiteral("k"));
    EXPECT_TRUE(before.isNull());
    ASSERT_TRUE(
        KRUserDefaults::standardUserDefaults().setObject(QStringLiteral("v"), QStringLiteral("k")));
    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", saved + "/elsewhere");
    KRSharedStateReset::resetAll();
    EXPECT_TRUE(KRUserDefaults::standardUserDefaults().stringForKey(QStringLiteral("k")).isNull());
    qputenv("XDG_CONFIG_HOME", saved);
    KRSharedStateReset::resetAll();
    EXPECT_EQ(KRUserDefaults::standardUserDefaults().stringForKey(QStringLiteral("k")),
              QStringLiteral("v"));
}
