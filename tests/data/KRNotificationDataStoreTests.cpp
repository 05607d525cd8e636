/*
 * Runs the notification rule store against the preferences and sensor rows held by the fixture.
 * Tests seed rows and a rule list, act through a store made by newStore, then compare two views:
 * the list the store hands out and the raw value under kNotificationsKey, which is what another
 * process would decode. Sensor rows have to exist before a default or new rule is asked for,
 * because both are built from them.
 */
#include "core/data/KRError.h"
#include "core/data/KRNotification.h"
#include "core/data/KRNotificationDataStore.h"
#include "core/data/KRNotificationUtils.h"
#include "tests/data/KRTestSensorRows.h"
#include "tests/data/KRTestSensorStore.h"

#include <gtest/gtest.h>

namespace {

using Rules = QList<std::shared_ptr<KRNotification>>;

// Flattens each change callback into one comma-joined string of identifiers, so a single list
// comparison checks how many callbacks came and which rules each carried. One call with TA0P and
// TB0T gives "TA0P,TB0T"; two calls give two entries.
class RulesDelegate : public KRNotificationDataStoreDelegate {
public:
    void notificationDataStoreNotificationsDidChange(const Rules& rules) override {
        QStringList identifiers;
        for (const auto& rule : rules) {
            identifiers.append(rule->identifier());
        }
        calls.append(identifiers.join(QLatin1Char(',')));
    }
    QStringList calls;
};

class KRNotificationDataStoreTest : public testing::Test {
protected:
    // A fatal failure in SetUp makes gtest skip the test body, so no test goes on without a valid
    // bus.
    void SetUp() override { ASSERT_TRUE(process.bus.isValid()); }

    // Stores made here share preferences and sensor rows but not their caches, so a second store
    // shows what the first one really persisted.
    std::shared_ptr<KRNotificationDataStore> newStore() {
        return std::make_shared<KRNotificationDataStore>(process.prefs, process.store);
    }
    // Bypasses the stores' caches. An invalid value means the key is absent, which differs from a
    // stored empty list.
    QVariant stored() const {
        return process.prefs->objectForKey(KRNotificationDataStore::kNotificationsKey);
    }

    // Each call gives a new instance, so two calls with one identifier yield distinct pointers
    // that name the same rule. The tests below use this to tell matching by identifier from
    // matching by pointer.
    static std::shared_ptr<KRNotification> rule(const QString& identifier) {
        return KRNotification::itemFromDictionary({{"identifier", identifier},
                                                   {"name", identifier},
                                                   {"threshold", 80},
                                                   {"active", true}});
    }

    KRTestSensorStore process{KRAppModeMain};
};

} // namespace

TEST_F(KRNotificationDataStoreTest, FreshSuiteGivesOneDefaultRuleForTheMainSensor) {
    // Nothing to watch yet: no default rule, and none cached for later.
    auto store = newStore();
    EXPECT_TRUE(store->notifications().isEmpty());

    krAddSensorRow(*process.store, 0, "TC0P");
    for (const bool celsius : {true, false}) {
        SCOPED_TRACE(celsius ? "Celsius" : "Fahrenheit");
        process.store->setTempUnitCelsius(celsius);
        // The first store has already cached its Celsius rule, so the other unit needs a store
        // without a cache. Nothing was written, so that store takes the default path again.
        if (!celsius) {
            store = newStore();
        }
        const Rules rules = store->notifications();
        ASSERT_EQ(rules.size(), 1);
        EXPECT_EQ(rules[0]->identifier(), QStringLiteral("TC0P"));
        EXPECT_EQ(rules[0]->name(), QStringLiteral("TC0P name"));
        // The default is 70 °C expressed in the unit in force: 70 × 9 / 5 + 32 = 158.
        EXPECT_EQ(rules[0]->threshold(), celsius ? 70.0 : 158.0);
        EXPECT_TRUE(rules[0]->active());
        EXPECT_EQ(rules[0]->repeatMode(), 0u);
        EXPECT_EQ(rules[0]->sourceType(), 0u);
        EXPECT_FALSE(rules[0]->lastTimeFired().isValid());
        // Cached, not written.
        EXPECT_EQ(store->notifications()[0], rules[0]);
        EXPECT_FALSE(stored().isValid());
    }
}

TEST_F(KRNotificationDataStoreTest, CreateNewSensorNotificationTakesTheNextFreeSensor) {
    krAddSensorRow(*process.store, 0, "TA0P", 40, 100);
    // The last two arguments are the value and the maximum. Here 1.5 × 80 = 120 exceeds 105, so
    // the maximum becomes the threshold.
    krAddSensorRow(*process.store, 0, "TB0T", 80, 105);
    auto store = newStore();
    store->setNotifications(Rules{rule("TA0P")});

    // TA0P already has a rule, so the search passes on to TB0T. The same call adds the rule to the
    // list and persists it.
    const auto made = store->createNewSensorNotification();
    ASSERT_TRUE(made);
    EXPECT_EQ(made->identifier(), QStringLiteral("TB0T"));
    EXPECT_EQ(made->name(), QStringLiteral("TB0T name"));
    // The lower of 1.5 × 80 and the maximum.
    EXPECT_EQ(made->threshold(), 105.0);
    EXPECT_TRUE(made->active());
    EXPECT_EQ(store->notifications().size(), 2);
    EXPECT_EQ(stored().toList().size(), 2);

    // Both sensors now have a rule, so the result is null and the stored list keeps its two
    // entries.
    EXPECT_FALSE(store->createNewSensorNotification());
    EXPECT_EQ(stored().toList().size(), 2);
}

TEST_F(KRNotificationDataStoreTest, ACreatedThresholdIsTheWholeNumberItIsShownAs) {
    // 1.5 × 48.7 = 73.05 and 1.5 × 47 = 70.5: the rounded values, halves away from zero.
    krAddSensorRow(*process.store, 0, "TA0P", 48.7, 100);
    krAddSensorRow(*process.store, 0, "TB0T", 47, 100);
    auto store = newStore();
    // An explicitly empty list differs from an absent key: a fresh suite would offer a default
    // rule for the main sensor, which could occupy one of the two sensors needed here.
    store->setNotifications(Rules{});
    EXPECT_EQ(store->createNewSensorNotification()->threshold(), 73.0);
    EXPECT_EQ(store->createNewSensorNotification()->threshold(), 71.0);
}

TEST_F(KRNotificationDataStoreTest, RetargetingTable) {
    const auto other = krAddSensorRow(*process.store, 0, "TC1C");
    const auto watched = krAddSensorRow(*process.store, 0, "TA0P");
    struct Case {
        const char* name;
        bool any;
        std::shared_ptr<KRSensorEntity> sensor;
        bool passCopy; // a different instance with the cached rule's identifier
        bool passStranger;
        bool result;
        long errorCode; // 0: no error
        const char* identifierAfter;
    };
    const Case cases[] = {
        {"to another sensor", false, other, false, false, true, 0, "TC1C"},
        {"a copy is stored too", false, other, true, false, true, 0, "TC1C"},
        {"to the sensor it watches", false, watched, false, false, false, -1, "TA0P"},
        {"to any sensor while one rule has it", true, nullptr, false, false, false, -1, "TA0P"},
        {"to no sensor", false, nullptr, false, false, false, 0, "TA0P"},
        {"a rule not in the list", false, other, false, true, false, 0, "TA0P"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto store = newStore();
        auto cached = rule("TA0P");
        // Gives the rule a past firing, so that the successful rows can show that retargeting
        // clears it.
        cached->setLastTimeFired(QDateTime::currentDateTimeUtc());
        // The second rule makes "any-sensor" a duplicate target, while TC1C stays free.
        store->setNotifications(Rules{cached, rule("any-sensor")});
        auto target = cached;
        if (c.passCopy) {
            target = rule("TA0P");
        } else if (c.passStranger) {
            target = rule("TZ9Z");
        }
        // Code 0 marks an error that was left alone. A null sensor and an unlisted rule are
        // refused with it unchanged; only a duplicate target reports -1.
        KRError error = KRError::errorWithCode(0, "untouched");
        EXPECT_EQ(store->updateSensor(c.sensor, c.any, target, &error), c.result);
        EXPECT_EQ(error.code(), c.errorCode);
        if (c.errorCode != 0) {
            EXPECT_EQ(error.localizedDescription(),
                      QStringLiteral("This sensor is already in the notifications list"));
        }
        // What another process reads back.
        const Rules reloaded = KRNotification::itemsFromDictionaries(stored().toList());
        ASSERT_EQ(reloaded.size(), 2);
        EXPECT_EQ(reloaded[0]->identifier(), QString::fromLatin1(c.identifierAfter));
        if (c.result) {
            EXPECT_EQ(reloaded[0]->name(), QStringLiteral("TC1C name"));
            EXPECT_FALSE(reloaded[0]->lastTimeFired().isValid());
            // Pointer comparison: after a copy was passed in, the list holds that copy and no
            // longer the instance cached before.
            EXPECT_EQ(store->notifications()[0], target);
        }
    }

    // Pointing a rule at any sensor keeps its name; without an error out-pointer a duplicate
    // just fails.
    auto store = newStore();
    auto only = rule("TA0P");
    store->setNotifications(Rules{only});
    EXPECT_TRUE(store->updateSensor(nullptr, true, only, nullptr));
    EXPECT_EQ(only->identifier(), QStringLiteral("any-sensor"));
    EXPECT_EQ(only->name(), QStringLiteral("TA0P"));
    // The rule already watches any sensor, so pointing it there again counts as a duplicate of
    // itself.
    EXPECT_FALSE(store->updateSensor(nullptr, true, only, nullptr));
}

TEST_F(KRNotificationDataStoreTest, UpdateRemoveAndClear) {
    auto store = newStore();
    store->setNotifications(Rules{rule("TA0P"), rule("TB0T")});

    // This is the cached object itself, so the edit shows in the cache at once; updateNotification
    // is what carries it into the preferences.
    auto changed = store->notifications()[1];
    changed->setRepeatMode(4);
    store->updateNotification(changed);
    EXPECT_EQ(KRNotification::itemsFromDictionaries(stored().toList())[1]->repeatMode(), 4u);

    // Another instance with the same identifier removes the stored rule.
    store->removeNotification(rule("TA0P"));
    ASSERT_EQ(store->notifications().size(), 1);
    EXPECT_EQ(store->notifications()[0]->identifier(), QStringLiteral("TB0T"));

    // With a sensor present a default rule would be possible. The list must still stay empty, even
    // for a new store, because clearData leaves an empty list under the key instead of removing
    // it.
    krAddSensorRow(*process.store, 0, "TC0P");
    store->clearData();
    EXPECT_TRUE(store->notifications().isEmpty());
    EXPECT_TRUE(newStore()->notifications().isEmpty());
    EXPECT_EQ(stored(), QVariant(QVariantList()));
}

TEST_F(KRNotificationDataStoreTest, ChangesFromAnotherProcessDropTheCache) {
    auto store = newStore();
    auto delegate = std::make_shared<RulesDelegate>();
    store->addDelegate(delegate);
    store->setNotifications(Rules{rule("TA0P")});
    // Another process stores a new list.
    process.prefs->setObject(KRNotification::itemsToDictionaries(Rules{rule("TB0T")}),
                             KRNotificationDataStore::kNotificationsKey);

    // The list above was stored without a notification name, so nothing was posted for it, and the
    // test hands the notices to the store directly.
    const QString name = KRNotificationDataStore::kNotificationsDidChangeNotification;
    // A notice carrying this process's own mode is ignored; the helper's makes the store read the
    // list again. Were both acted on, TB0T would be recorded twice.
    store->notificationReceived(name, {{KRNotificationUtils::appModeKey, int(KRAppModeMain)}});
    store->notificationReceived(name, {{KRNotificationUtils::appModeKey, int(KRAppModeHelper)}});
    EXPECT_EQ(delegate->calls, QStringList({"TA0P", "TB0T"}));
}
