/*
 * Tests how a data store reacts to change notifications, using a small store with one cached and
 * one uncached setting. A write fills the cache, goes to the preferences and is broadcast; on
 * receipt, the sender's app mode decides whether the cache is dropped, and delegates are then
 * handed the current value. The rule table calls the receiving method directly, while the last
 * test waits for a real broadcast.
 */
#include "core/data/KRDataManager.h"
#include "core/data/KRDataStore.h"
#include "core/data/KRNotificationUtils.h"
#include "core/data/KRPrefData.h"
#include "tests/foundation/KRTestWait.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// The empty default body lets a delegate override just what it needs; the virtual base keeps a
// single KRDataStoreDelegate in an object that implements several such interfaces.
class TestStoreDelegate : public virtual KRDataStoreDelegate {
public:
    virtual void testStoreValueDidChange(qint64) {}
};

class Listener : public TestStoreDelegate {
public:
    void testStoreValueDidChange(qint64 value) override { heard.push_back(value); }
    std::vector<qint64> heard;
};

// A delegate of the store that implements none of its methods.
class Bystander : public KRDataStoreDelegate {};

// A store with one cached setting, one uncached setting, and a menu-enabled flag.
class TestStore : public KRDataStore {
public:
    TestStore(KRPrefData& prefs, QString cachedName, QString uncachedName)
        : prefs_(prefs), cachedName(std::move(cachedName)), uncachedName(std::move(uncachedName)) {
        // The explicit this matters: the bare name is the constructor parameter, already moved
        // from. The first callback drops the cache, the second tells the delegates.
        observe(
            this->cachedName, [this] { cache_.reset(); }, [this] { tell(); });
        observe(this->uncachedName, {}, [this] { tell(); });
        observe(
            QStringLiteral("KRSensorMenuDataEnabledDidChangeNotification"),
            [this] { cache_.reset(); }, [this] { tell(); });
    }
    // Reads the preferences when the cache is empty and keeps the result, so a write made
    // elsewhere stays unseen until the cache is dropped.
    qint64 value() {
        if (!cache_) {
            cache_ = prefs_.integerForKey(key);
        }
        return *cache_;
    }
    void setValue(qint64 v) {
        // Cached before the write is broadcast, so the store's own notification finds the new
        // value.
        cache_ = v;
        prefs_.setObject(v, key, cachedName);
    }
    bool cached() const { return cache_.has_value(); }
    void tell() {
        forEachDelegate<TestStoreDelegate>(
            [this](TestStoreDelegate& d) { d.testStoreValueDidChange(value()); });
    }

    const QString key = krUniqueName(QStringLiteral("KRTestStoreKey"));
    KRPrefData& prefs_;
    QString cachedName;
    QString uncachedName;
    std::optional<qint64> cache_;
};

QVariantMap from(std::optional<unsigned> mode) {
    QVariantMap info;
    // Without a mode the entry is left out, which is not the same as sending zero.
    if (mode) {
        info.insert(QStringLiteral("appMode"), *mode);
    }
    return info;
}

} // namespace

TEST(KRDataStore, DelegateListIsWeakOrderedAndFreeOfDuplicates) {
    KRDataStore store;
    auto a = std::make_shared<Listener>();
    auto b = std::make_shared<Listener>();
    store.addDelegate(a);
    store.addDelegate(nullptr);
    store.addDelegate(a);
    store.addDelegate(b);
    EXPECT_EQ(store.delegates(), (std::vector<std::shared_ptr<KRDataStoreDelegate>>{a, b}));
    b.reset();
    auto c = std::make_shared<Listener>();
    store.addDelegate(c);
    EXPECT_EQ(store.delegates(), (std::vector<std::shared_ptr<KRDataStoreDelegate>>{a, c}));
    store.clearData();
}

TEST(KRDataStore, ReceivingRuleTable) {
    KRDataManager::setAppMode(KRAppModeMain);
    KRPrefData prefs;
    const QString cachedName = krUniqueName(QStringLiteral("KRCachedDidChangeNotification"));
    const QString uncachedName = krUniqueName(QStringLiteral("KRUncachedDidChangeNotification"));
    const QString menuName = QStringLiteral("KRSensorMenuDataEnabledDidChangeNotification");

    struct Case {
        const char* label;
        QString name;
        std::optional<unsigned> sender;
        bool cacheKept;
        bool delegatesTold;
    };
    // The receiver runs as KRAppModeMain, which these rows take to be 3. A missing mode is treated
    // like another mode; the menu name differs in that a same-mode broadcast is not passed to
    // delegates.
    const Case cases[] = {
        {"cached, same mode", cachedName, 3u, true, true},
        {"cached, other mode", cachedName, 1u, false, true},
        {"cached, no mode", cachedName, std::nullopt, false, true},
        {"uncached, same mode", uncachedName, 3u, true, true},
        {"uncached, other mode", uncachedName, 2u, true, true},
        {"uncached, no mode", uncachedName, std::nullopt, true, true},
        {"menu enabled, same mode", menuName, 3u, true, false},
        {"menu enabled, other mode", menuName, 2u, false, true},
        {"menu enabled, no mode", menuName, std::nullopt, false, true},
    };
    for (const Case& c : cases) {
        TestStore store(prefs, cachedName, uncachedName);
        auto listener = std::make_shared<Listener>();
        auto bystander = std::make_shared<Bystander>();
        store.addDelegate(bystander);
        store.addDelegate(listener);
        store.setValue(7);
        prefs.setObject(8, store.key); // another process's write, not yet seen through the cache
        store.notificationReceived(c.name, from(c.sender));
        // Telling the delegates calls value(), which refills a dropped cache with 8. A filled
        // cache alone therefore proves nothing; it must still hold 7.
        EXPECT_EQ(store.cached() && store.value() == 7, c.cacheKept) << c.label;
        EXPECT_EQ(!listener->heard.empty(), c.delegatesTold) << c.label;
        if (c.delegatesTold) {
            EXPECT_EQ(listener->heard, std::vector<qint64>{c.cacheKept ? 7 : 8}) << c.label;
        }
        // Runs queued work before the next case, whose store observes the same names.
        KRMainQueue::drain();
    }
}

TEST(KRDataStore, SenderHearsItsOwnBroadcastKeepsItsCacheAndTellsDelegates) {
    KRDataManager::setAppMode(KRAppModeMain);
    KRPrefData prefs;
    auto store = std::make_unique<TestStore>(
        prefs, krUniqueName(QStringLiteral("KRCachedDidChangeNotification")),
        krUniqueName(QStringLiteral("KRUncachedDidChangeNotification")));
    auto listener = std::make_shared<Listener>();
    store->addDelegate(listener);
    store->setValue(42);
    ASSERT_TRUE(krWaitUntil([&] { return !listener->heard.empty(); }));
    EXPECT_EQ(listener->heard, std::vector<qint64>{42});
    EXPECT_TRUE(store->cached());

    // A destroyed store no longer hears its notifications.
    const QString name = store->cachedName;
    store.reset();
    KRNotificationUtils::postGlobalNotification(name);
    // Silence cannot be waited for by condition, so a fixed 100 ms is given for a delivery that
    // must not come.
    KRMainQueue::drainFor(std::chrono::milliseconds(100));
    EXPECT_EQ(listener->heard.size(), 1u);
}
