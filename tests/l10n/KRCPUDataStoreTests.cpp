/*
 * Follows the number of top processes from the preferences through its store to a delegate and a
 * broadcast, and checks how a hotkey item is built from a loosely typed dictionary. The first test
 * sets a value, reads it back, and waits with krWaitUntil for the delegate and the recorder before
 * it looks at what they collected. The second is a plain table of dictionaries and the items they
 * must give.
 */
#include "core/data/KRCPUDataStore.h"
#include "core/data/KRDataManager.h"
#include "core/data/KRHotkeyItem.h"
#include "core/data/KRPrefData.h"
#include "platform/foundation/KRDistributedNotificationCenter.h"
#include "tests/data/KRPrivateSessionBus.h"
#include "tests/foundation/KRTestWait.h"

#include <gtest/gtest.h>

namespace {

class Listener : public KRCPUDataStoreDelegate {
public:
    void cpuDataStoreNumOfTopProcessesDidChange(qint64 number) override { heard.push_back(number); }
    std::vector<qint64> heard;
};

class Recorder : public KRDistributedNotificationObserver {
public:
    void distributedNotificationReceived(const QString&, const QVariantMap& userInfo) override {
        posts.append(userInfo);
    }
    QList<QVariantMap> posts;
};

} // namespace

TEST(KRCPUDataStore, NumberOfTopProcessesDefaultStoreBroadcastAndClear) {
    // Other tests' stores post the same name; this test counts only its own.
    KRPrivateSessionBus privateBus;
    KRDataManager::setAppMode(KRAppModeMain);
    auto prefs = std::make_shared<KRPrefData>();
    // Writing an invalid QVariant leaves the key without a value, so the 12 read below is the
    // default and not a leftover.
    prefs->setObject(QVariant(), KRCPUDataStore::kNumOfTopProcessesKey);
    KRCPUDataStore store(prefs);
    auto listener = std::make_shared<Listener>();
    store.addDelegate(listener);
    auto recorder = std::make_shared<Recorder>();
    KRDistributedNotificationCenter::defaultCenter().addObserver(
        recorder, KRCPUDataStore::kNumOfTopProcessesDidChangeNotification);

    EXPECT_EQ(store.numOfTopProcessValues(), (QList<qint64>{5, 10, 12, 15, 20}));
    EXPECT_EQ(store.numOfTopProcesses(), 12);
    // Reading the default must not write it back: the key is still unset after the two reads
    // above.
    EXPECT_FALSE(prefs->objectForKey(KRCPUDataStore::kNumOfTopProcessesKey).isValid());

    store.setNumOfTopProcesses(20);
    EXPECT_EQ(store.numOfTopProcesses(), 20);
    ASSERT_TRUE(krWaitUntil([&] { return !listener->heard.empty(); }));
    EXPECT_EQ(listener->heard.front(), 20);
    EXPECT_EQ(recorder->posts.front(),
              (QVariantMap{{"num_of_top_processes", 20}, {"appMode", unsigned(KRAppModeMain)}}));

    // A value outside the choices is kept as written.
    store.setNumOfTopProcesses(7);
    EXPECT_EQ(store.numOfTopProcesses(), 7);

    // The post for 7 may still be on its way when the list is emptied, so the wait below looks for
    // a last post without the number instead of for any post.
    recorder->posts.clear();
    store.clearData();
    EXPECT_FALSE(prefs->objectForKey(KRCPUDataStore::kNumOfTopProcessesKey).isValid());
    EXPECT_EQ(store.numOfTopProcesses(), 12);
    ASSERT_TRUE(krWaitUntil([&] {
        return !recorder->posts.isEmpty() &&
               !recorder->posts.back().contains("num_of_top_processes");
    }));
    EXPECT_EQ(recorder->posts.back(), (QVariantMap{{"appMode", unsigned(KRAppModeMain)}}));
    // The delegate hears the value in force after the clear, the default 12, although the
    // broadcast carried no number.
    ASSERT_TRUE(krWaitUntil([&] { return listener->heard.back() == 12; }));
}

TEST(KRHotkeyItem, FromDictionaryTakesWhatIsThere) {
    struct Case {
        QVariantMap dictionary;
        KRHotkeyItem expected;
    };
    // Each field is converted on its own: the number 5 is no text and gives a null key, the text
    // "2" becomes 2, and 1.9 is cut to 1.
    const std::vector<Case> cases = {
        {{{"key", "kPreferenceKeyOpenCloseCPUMenu"}, {"categoryType", 1}, {"title", "t"}},
         KRHotkeyItem("kPreferenceKeyOpenCloseCPUMenu", 1, "t")},
        {{}, KRHotkeyItem()},
        {{{"key", 5}, {"categoryType", "2"}, {"title", QVariantList{}}}, KRHotkeyItem({}, 2, {})},
        {{{"categoryType", 1.9}}, KRHotkeyItem({}, 1, {})},
    };
    for (const auto& c : cases) {
        const KRHotkeyItem item = KRHotkeyItem::itemFromDictionary(c.dictionary);
        EXPECT_EQ(item, c.expected);
        // QString treats null and empty as equal, so the comparison above can't tell a missing key
        // from an empty one.
        EXPECT_EQ(item.key().isNull(), c.expected.key().isNull());
    }
}
