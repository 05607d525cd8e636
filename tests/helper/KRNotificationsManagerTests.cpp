/*
 * Checks when an overheat rule posts, when it is held back and when it is armed again. The fixture
 * puts a rule store and a checker on one test process, and gives the checker a clock and a post
 * callback that work on the fixture's own members. A test stores its rules, then calls sample(),
 * which sets one sensor, runs a single pass and returns the keys posted by it. The callback only
 * records, so tests that need a fired rule set lastTimeFired themselves.
 */
#include "core/data/KRNotification.h"
#include "core/data/KRNotificationDataStore.h"
#include "helper/KRNotificationsManager.h"
#include "tests/data/KRTestSensorRows.h"
#include "tests/data/KRTestSensorStore.h"

#include <gtest/gtest.h>

namespace {

class KRNotificationsManagerTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(process.bus.isValid());
        rules = std::make_shared<KRNotificationDataStore>(process.prefs, process.store);
        // Both lambdas read the fixture at the time of the call, so a test moves the checker's
        // clock by assigning to now.
        checker = KRNotificationsManager::create(
            {rules, process.store, nullptr, [this] { return now; },
             [this](const QString& name, const QVariantMap& info) {
                 EXPECT_EQ(name, KRNotificationsManager::kFireOverheatNotification);
                 posted.append(info.value(QStringLiteral("sensorKey")).toString());
             }});
        hot = krAddSensorRow(*process.store, 0, QStringLiteral("TC0P"), 50);
        // Stays at 90 in every test, a second sensor that is hot whatever sample() gives the first
        // one.
        krAddSensorRow(*process.store, 0, QStringLiteral("TC1C"), 90);
        process.store->save();
    }

    std::shared_ptr<KRNotification> rule(const QString& identifier, double threshold,
                                         unsigned repeatMode = 0, bool active = true) {
        auto rule = std::make_shared<KRNotification>();
        rule->setIdentifier(identifier);
        rule->setThreshold(threshold);
        rule->setRepeatMode(repeatMode);
        rule->setActive(active);
        return rule;
    }

    // One sample: the checker's pass, and what it posted.
    QStringList sample(double value) {
        hot->setValue(value);
        // Without this the result would also hold what earlier passes posted.
        posted.clear();
        checker->checkForFireOverheatNotification();
        return posted;
    }

    // Declared first and so destroyed last: the rule store and the checker are built on its
    // preferences and sensor store.
    KRTestSensorStore process{KRAppModeHelper};
    std::shared_ptr<KRNotificationDataStore> rules;
    std::shared_ptr<KRNotificationsManager> checker;
    std::shared_ptr<KRSensorEntity> hot;
    QDateTime now{QDate(2026, 12, 18), QTime(9, 0, 0)};
    QStringList posted;
};

TEST_F(KRNotificationsManagerTest, ThresholdIsMetByTheRoundedValue) {
    rules->setNotifications(QList{rule(QStringLiteral("TC0P"), 80)});
    // 79.5 rounds to 80 and meets the threshold of 80; 79.4 rounds to 79 and does not.
    EXPECT_EQ(sample(79.5), QStringList{QStringLiteral("TC0P")});
    EXPECT_TRUE(sample(79.4).isEmpty());
}

TEST_F(KRNotificationsManagerTest, InactiveRuleIsNeitherPostedNorRearmed) {
    auto inactive = rule(QStringLiteral("TC0P"), 80, 0, false);
    inactive->setLastTimeFired(now.addSecs(-600));
    rules->setNotifications(QList{inactive});
    EXPECT_TRUE(sample(95).isEmpty());
    // A cold sample would clear the stamp of an active rule; here the stamp from 600 s ago has to
    // survive it.
    EXPECT_TRUE(sample(20).isEmpty());
    EXPECT_TRUE(rules->notifications().first()->lastTimeFired().isValid());
}

TEST_F(KRNotificationsManagerTest, RepeatWaitsForItsDelayFromTheStamp) {
    auto repeating = rule(QStringLiteral("TC0P"), 80, 3); // every 60 s
    // 59 s have passed at the first sample and exactly 60 at the second, so the delay counts as
    // over once it is reached.
    repeating->setLastTimeFired(now.addSecs(-59));
    rules->setNotifications(QList{repeating});
    EXPECT_TRUE(sample(85).isEmpty());
    now = now.addSecs(1);
    EXPECT_EQ(sample(85), QStringList{QStringLiteral("TC0P")});
}

TEST_F(KRNotificationsManagerTest, RuleWithoutRepeatWaitsForOneColdSample) {
    rules->setNotifications(QList{rule(QStringLiteral("TC0P"), 80)});
    EXPECT_EQ(sample(85).size(), 1);
    // The menu-bar application stamps the rule it showed.
    rules->notifications().first()->setLastTimeFired(now);
    rules->updateNotification(rules->notifications().first());
    // Still hot and already stamped, so the rule stays silent. The next sample, 70, is below 80:
    // it posts nothing but clears the stamp, and only then can 85 post again.
    EXPECT_TRUE(sample(86).isEmpty());
    EXPECT_TRUE(sample(70).isEmpty());
    EXPECT_FALSE(rules->notifications().first()->lastTimeFired().isValid());
    EXPECT_EQ(sample(85).size(), 1);
}

TEST_F(KRNotificationsManagerTest, AnySensorRuleIsMetByTheFirstHotSensorAndNamesItself) {
    // With TC0P at 50, only TC1C at 90 reaches 88. Once TC0P is at 95 both do, and TC0P is the one
    // found first.
    rules->setNotifications(QList{rule(KRNotification::kAnySensorIdentifier, 88)});
    EXPECT_EQ(checker->shouldFireOverheatNotification(*rules->notifications().first())->key(),
              QStringLiteral("TC1C"));
    // The post carries the rule's own identifier, not the key of the sensor that met it.
    EXPECT_EQ(sample(95), QStringList{KRNotification::kAnySensorIdentifier});
    EXPECT_EQ(checker->shouldFireOverheatNotification(*rules->notifications().first())->key(),
              QStringLiteral("TC0P"));
}

TEST_F(KRNotificationsManagerTest, MissingSensorNeverMeetsItsRule) {
    rules->setNotifications(QList{rule(QStringLiteral("TZZZ"), 10)});
    EXPECT_TRUE(sample(95).isEmpty());
}

TEST_F(KRNotificationsManagerTest, RearmingKeepsWhatAnotherProcessStoredMeanwhile) {
    auto fired = rule(QStringLiteral("TC0P"), 80);
    fired->setLastTimeFired(now);
    // TC1C is at 90, below 95, so the second rule posts nothing and the pass has only the first
    // one to rearm.
    rules->setNotifications(QList{fired, rule(QStringLiteral("TC1C"), 95)});

    // Another process raised the second rule's threshold; its broadcast has not arrived.
    QVariantList stored =
        process.prefs->objectForKey(KRNotificationDataStore::kNotificationsKey).toList();
    // toMap() returns a copy, so the changed rule has to be put back into the list and the list
    // into the preferences.
    QVariantMap second = stored.at(1).toMap();
    second.insert(QStringLiteral("threshold"), 99);
    stored[1] = second;
    process.prefs->setObject(stored, KRNotificationDataStore::kNotificationsKey);

    EXPECT_TRUE(sample(60).isEmpty());
    // Read from the preferences, not from the rule store, to see what the pass really saved:
    // writing back the store's older copy would return the threshold from 99 to 95. This local
    // hides the fixture's clock.
    const auto now = KRNotification::itemsFromDictionaries(
        process.prefs->objectForKey(KRNotificationDataStore::kNotificationsKey).toList());
    ASSERT_EQ(now.size(), 2);
    EXPECT_FALSE(now.at(0)->lastTimeFired().isValid());
    EXPECT_EQ(now.at(1)->threshold(), 99);
}

} // namespace
