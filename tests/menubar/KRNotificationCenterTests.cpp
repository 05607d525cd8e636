/*
 * Drives a notification center inside the test process, with a fake notification server in the
 * desktop's place. Tests post the broadcasts that the center listens for, wait until the server
 * has recorded the resulting calls, and compare their texts, actions and hints. The center works
 * on the fixture's own rules, sensor store and clock, so a test can change a threshold, reading or
 * setting between two posts. Posts are handled as the event loop runs, so a result is read only
 * after a wait.
 */
#include "menubar/KRNotificationCenter.h"

#include "core/data/KRLocalized.h"
#include "core/data/KRNotification.h"
#include "core/data/KRNotificationDataStore.h"
#include "core/data/KRNotificationUtils.h"
#include "core/data/KRSensorDataStore.h"
#include "core/monitoring/KRFanController.h"
#include "tests/data/KRTestSensorRows.h"
#include "tests/data/KRTestSensorStore.h"
#include "tests/foundation/KRTestWait.h"
#include "tests/notify/KRFakeNotificationServer.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// SetUp adds the rows in this order, 92 for the first and 40 for the second; the any-sensor test
// depends on both the order and the values.
const QString kHot = QStringLiteral("TC0P");
const QString kWarm = QStringLiteral("TC1C");

// Counts the alert-rule list broadcasts this process hears.
class ListBroadcasts : public KRDistributedNotificationObserver {
public:
    void distributedNotificationReceived(const QString&, const QVariantMap&) override { ++count; }
    // Counts the broadcasts caused by the test's own list changes as well: setting the list is
    // one, stamping a fired rule the next.
    int count = 0;
};

class KRNotificationCenterTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(process.bus.isValid());
        // Started ahead of the center, so that no call goes out before there is something to
        // record it.
        ASSERT_TRUE(server.start());
        // Reads the member at each lookup, so a test switches language by assigning to it.
        KRLocalized::setLanguageSource([this] { return language; });
        rules = std::make_shared<KRNotificationDataStore>(process.prefs, process.store);
        // The clock returns the fixture's fixed time, which lets tests compare stamps for
        // equality.
        center =
            KRNotificationCenter::create({rules, process.store, nullptr, [this] { return now; }});
        center->setupWith();
        // Kept so that tests can change this sensor's reading or name.
        hot = krAddSensorRow(*process.store, 0, kHot, 92);
        krAddSensorRow(*process.store, 0, kWarm, 40);
        process.store->save();
        KRDistributedNotificationCenter::defaultCenter().addObserver(
            broadcasts, KRNotificationDataStore::kNotificationsDidChangeNotification);
    }

    // The language source is global and captures this fixture, so it has to go before the fixture
    // does.
    void TearDown() override { KRLocalized::setLanguageSource(nullptr); }

    // The rule gets no name and no time of last firing. Sensor names in the expected texts
    // therefore come from the sensor rows, and a valid stamp can only come from a firing.
    std::shared_ptr<KRNotification> rule(const QString& identifier, double threshold) {
        auto rule = std::make_shared<KRNotification>();
        rule->setIdentifier(identifier);
        rule->setThreshold(threshold);
        rule->setActive(true);
        return rule;
    }

    void post(const QString& name, const QVariantMap& userInfo) {
        KRNotificationUtils::postGlobalNotification(name, userInfo);
    }

    // Under "sensorKey" goes the rule's identifier, which for the any-sensor rule is not the key
    // of a real sensor.
    void fire(const QString& ruleIdentifier) {
        post(KRNotificationCenter::kFireOverheatNotification,
             {{QStringLiteral("sensorKey"), ruleIdentifier}});
    }

    // Waits until the server has shown `count` notifications, then lets anything that should
    // not arrive have its chance.
    bool shown(int count) {
        // The count is the total since the fixture started, so successive calls ask for 1, 2, 3.
        // Waiting for at least that many and comparing exactly after the pause catches extras:
        // with one expected and two sent, the wait succeeds and the comparison fails. For 0 the
        // wait ends at once and the 100 ms are the whole test.
        const bool reached = krWaitUntil([&] { return server.calls().size() >= count; });
        KRMainQueue::drainFor(std::chrono::milliseconds(100));
        return reached && server.calls().size() == count;
    }

    // In order of arrival, so comparing the list checks the sequence too.
    QStringList bodies() const {
        QStringList texts;
        for (const auto& call : server.calls()) {
            texts.append(call.body);
        }
        return texts;
    }

    // Declared first, so the bus and store exist before the server and the center and are
    // destroyed after them.
    KRTestSensorStore process{KRAppModeMenuBar};
    KRFakeNotificationServer server;
    QString language = QStringLiteral("en");
    std::shared_ptr<KRNotificationDataStore> rules;
    std::shared_ptr<KRNotificationCenter> center;
    std::shared_ptr<KRSensorEntity> hot;
    std::shared_ptr<ListBroadcasts> broadcasts = std::make_shared<ListBroadcasts>();
    // Stands still unless a test moves it. The odd milliseconds show that a stored stamp keeps its
    // fraction of a second.
    QDateTime now{QDate(2026, 12, 18), QTime(12, 0, 0, 250)};
};

TEST_F(KRNotificationCenterTest, OverheatShowsTheRulesSensorWithSoundAndActionAndStampsTheRule) {
    rules->setNotifications(QList{rule(kHot, 80), rule(kWarm, 30)});
    // Taking in the list's own broadcast first makes the second one, awaited at the end, the one
    // for the stamp.
    ASSERT_TRUE(krWaitUntil([&] { return broadcasts->count == 1; }));
    fire(kHot);
    ASSERT_TRUE(shown(1));

    const auto& call = server.calls().first();
    EXPECT_EQ(call.summary, QStringLiteral("Temperature Alert"));
    EXPECT_EQ(call.body, QStringLiteral("TC0P name has reached 92°."));
    EXPECT_EQ(call.actions, (QStringList{"stopRemind", "Stop Reminding"}));
    EXPECT_EQ(call.hints.value(QStringLiteral("sound-name")).toString(),
              KRUserNotificationCenter::kSoundName);

    EXPECT_EQ(rules->getNotificationBySensorKey(kHot)->lastTimeFired(), now);
    // Its reading of 40 meets its threshold of 30 as well, but only the announced rule is stamped.
    EXPECT_FALSE(rules->getNotificationBySensorKey(kWarm)->lastTimeFired().isValid());
    // Stored and announced, so the helper sees the stamp at its next check.
    const auto stored = KRNotification::itemsFromDictionaries(
        process.prefs->objectForKey(KRNotificationDataStore::kNotificationsKey).toList());
    ASSERT_EQ(stored.size(), 2);
    EXPECT_EQ(stored.first()->lastTimeFired(), now);
    EXPECT_TRUE(krWaitUntil([&] { return broadcasts->count == 2; }));
}

TEST_F(KRNotificationCenterTest, AnnouncementOfAnUnknownRuleShowsAndStoresNothing) {
    rules->setNotifications(QList{rule(kHot, 80)});
    // Taken after the list is set, so any stamp or rewrite of it would show as a difference.
    const QVariant before = process.prefs->objectForKey(KRNotificationDataStore::kNotificationsKey);
    fire(QStringLiteral("TZZZ"));
    EXPECT_TRUE(shown(0));
    EXPECT_EQ(process.prefs->objectForKey(KRNotificationDataStore::kNotificationsKey), before);
}

TEST_F(KRNotificationCenterTest, AnySensorRuleNamesTheFirstTemperatureSensorThatMeetsIt) {
    // Both readings, 92 and 40, meet 35, so the first row is named.
    auto any = rule(KRNotification::kAnySensorIdentifier, 35);
    rules->setNotifications(QList{any});
    fire(KRNotification::kAnySensorIdentifier);
    ASSERT_TRUE(shown(1));
    // Then only the second sensor meets the rule, and then none.
    any->setThreshold(40);
    // Changed only once the earlier notification is out, since the center looks at rule and sensor
    // when it handles the post. Now 20 misses the threshold of 40 and the second sensor's 40 just
    // meets it, so the limit itself counts as reached.
    hot->setValue(20);
    fire(KRNotification::kAnySensorIdentifier);
    ASSERT_TRUE(shown(2));
    // No reading reaches 100; the alert is still shown, with "--" for both name and value.
    any->setThreshold(100);
    fire(KRNotification::kAnySensorIdentifier);
    ASSERT_TRUE(shown(3));

    EXPECT_EQ(bodies(), (QStringList{"TC0P name has reached 92°.", "TC1C name has reached 40°.",
                                     "-- has reached --."}));
    EXPECT_EQ(server.calls().first().hints.value(QStringLiteral("sound-name")).toString(),
              KRUserNotificationCenter::kSoundName);
    EXPECT_EQ(rules->notifications().first()->lastTimeFired(), now);
}

TEST_F(KRNotificationCenterTest, StopRemindSwitchesOffExactlyTheRulesOfThatSensor) {
    rules->setNotifications(QList{rule(kHot, 80), rule(kWarm, 30)});
    fire(kHot);
    fire(kWarm);
    ASSERT_TRUE(shown(2));
    // The ids follow the order of firing, the hot sensor's first.
    const uint hotId = server.calls().at(0).id;
    const uint warmId = server.calls().at(1).id;

    // A click on the notification itself changes nothing.
    server.invokeAction(warmId, KRUserNotificationCenter::kDefaultActionIdentifier);
    // The close request marks the click as handled; without waiting for it, the check that the
    // rule is still on could run too early.
    ASSERT_TRUE(krWaitUntil([&] { return server.closeRequests().contains(warmId); }));
    EXPECT_TRUE(rules->getNotificationBySensorKey(kWarm)->active());

    // Setting the list and stamping both rules broadcast as well, so the test looks for growth
    // rather than a fixed number.
    const int broadcastsBefore = broadcasts->count;
    server.invokeAction(hotId, QStringLiteral("stopRemind"));
    ASSERT_TRUE(krWaitUntil([&] { return server.closeRequests().contains(hotId); }));
    EXPECT_FALSE(rules->getNotificationBySensorKey(kHot)->active());
    EXPECT_TRUE(rules->getNotificationBySensorKey(kWarm)->active());
    const auto stored = KRNotification::itemsFromDictionaries(
        process.prefs->objectForKey(KRNotificationDataStore::kNotificationsKey).toList());
    ASSERT_EQ(stored.size(), 2);
    EXPECT_FALSE(stored.at(0)->active());
    EXPECT_TRUE(stored.at(1)->active());
    EXPECT_TRUE(krWaitUntil([&] { return broadcasts->count > broadcastsBefore; }));
}

TEST_F(KRNotificationCenterTest, AutoBoostIsShownOnlyWhileItsSettingIsOn) {
    const QVariantMap engaged{{QStringLiteral("sensorName"), QStringLiteral("CPU Die")},
                              {QStringLiteral("sensorValue"), QStringLiteral("95°")},
                              {QStringLiteral("fanSetName"), QStringLiteral("Quiet")}};
    post(KRFanController::kFanControllerAutoBoostActiveNotification, engaged);
    // Waiting here, before the setting is switched on, keeps this post from being handled under
    // the new setting.
    EXPECT_TRUE(shown(0));

    process.store->setAutoBoostNotificationEnabled(true);
    post(KRFanController::kFanControllerAutoBoostActiveNotification, engaged);
    // Without any details the notification is still shown, with "--" for each missing one.
    post(KRFanController::kFanControllerAutoBoostActiveNotification, {});
    ASSERT_TRUE(shown(2));
    EXPECT_EQ(server.calls().first().summary, QStringLiteral("Auto Boost Started"));
    EXPECT_EQ(bodies(), (QStringList{"CPU Die reached 95°. Fans switched to Quiet.",
                                     "-- reached --. Fans switched to --."}));
    EXPECT_TRUE(server.calls().first().actions.isEmpty());
    EXPECT_TRUE(server.calls().first().hints.value(QStringLiteral("suppress-sound")).toBool());
}

TEST_F(KRNotificationCenterTest, ModeChangesNameTheNewModeAndReappliesShowNothing) {
    struct Case {
        QVariantMap userInfo;
        QString body; // null: nothing shown
    };
    const QString changed = QStringLiteral("modeChanged");
    const QString mode = QStringLiteral("mode");
    const QString fanSet = QStringLiteral("fanSetName");
    // Mode 0 reads System and mode 2 Auto Boost, whatever fan set is given; mode 1 takes the fan
    // set's name, or "--" when there is none. Nothing is shown if modeChanged is false or missing,
    // or if the mode itself is missing.
    const QList<Case> cases = {
        {{{changed, true}, {mode, 0u}, {fanSet, QStringLiteral("--")}},
         QStringLiteral("Fans are now in System mode.")},
        {{{changed, true}, {mode, 1u}, {fanSet, QStringLiteral("Quiet")}},
         QStringLiteral("Fans are now in Quiet mode.")},
        {{{changed, true}, {mode, 1u}, {fanSet, QStringLiteral("--")}},
         QStringLiteral("Fans are now in -- mode.")},
        {{{changed, true}, {mode, 1u}}, QStringLiteral("Fans are now in -- mode.")},
        {{{changed, true}, {mode, 2u}, {fanSet, QStringLiteral("Quiet")}},
         QStringLiteral("Fans are now in Auto Boost mode.")},
        {{{changed, false}, {mode, 0u}, {fanSet, QStringLiteral("--")}}, QString()},
        {{{mode, 2u}}, QString()},
        {{{changed, true}, {fanSet, QStringLiteral("Quiet")}}, QString()},
    };
    QStringList expected;
    for (const Case& c : cases) {
        post(KRFanController::kFanControllerShouldUpdateNotification, c.userInfo);
        // Null, not merely empty, marks a case that shows nothing.
        if (!c.body.isNull()) {
            expected.append(c.body);
        }
    }
    // All eight cases are posted before the wait and five have a text, so a notification from one
    // of the other three would make the count wrong.
    ASSERT_TRUE(shown(int(expected.size())));
    EXPECT_EQ(bodies(), expected);
    EXPECT_EQ(server.calls().first().summary, QStringLiteral("Fan Mode Changed"));
}

TEST_F(KRNotificationCenterTest, NamesAreShownLiterallyNeitherAsFormatNorAsMarkup) {
    // "%2" and "%@" look like placeholders and would be at risk if the filled-in text were
    // formatted again; the tags and the ampersand test the escaping.
    hot->setName(QStringLiteral("CPU %2 <b>%@</b> & co"));
    process.store->save();
    rules->setNotifications(QList{rule(kHot, 80)});
    fire(kHot);
    post(KRFanController::kFanControllerShouldUpdateNotification,
         {{QStringLiteral("modeChanged"), true},
          {QStringLiteral("mode"), 1u},
          {QStringLiteral("fanSetName"), QStringLiteral("%1$@ <i>")}});
    ASSERT_TRUE(shown(2));
    // The server renders markup, so the texts arrive escaped.
    EXPECT_EQ(bodies(), (QStringList{"CPU %2 &lt;b&gt;%@&lt;/b&gt; &amp; co has reached 92°.",
                                     "Fans are now in %1$@ &lt;i&gt; mode."}));
}

TEST_F(KRNotificationCenterTest, SetUpRegistersTheCategoryInTheLanguageOfTheStart) {
    KRUserNotificationCenter& notifications = KRUserNotificationCenter::current();
    EXPECT_EQ(notifications.delegate(), center);
    language = QStringLiteral("de");
    // Set up a second time, now in German. The language is switched back before the title is read,
    // so a title looked up on reading would come out in English.
    center->setupWith();
    language = QStringLiteral("en");
    // Still one category after two set-ups: the second replaces the first.
    ASSERT_EQ(notifications.notificationCategories().size(), 1);
    const auto& category = notifications.notificationCategories().first();
    EXPECT_EQ(category.identifier, QStringLiteral("overheat"));
    ASSERT_EQ(category.actions.size(), 1);
    EXPECT_EQ(category.actions.first().identifier, QStringLiteral("stopRemind"));
    EXPECT_EQ(category.actions.first().title, QStringLiteral("Nicht mehr erinnern"));

    // Starts empty, so a handler that was never called differs from one called with no options.
    // There is no wait, so the answer has to come within the call.
    std::optional<unsigned> presentation;
    center->userNotificationCenterWillPresentNotification(
        notifications, {}, [&](unsigned options) { presentation = options; });
    EXPECT_EQ(presentation, KRUserNotificationCenter::PresentationBanner |
                                KRUserNotificationCenter::PresentationSound);

    std::optional<KRUserNotificationSettings> settings;
    center->getSettingsWithCompletionHandler(
        [&](const KRUserNotificationSettings& s) { settings = s; });
    // This answer may arrive later, through the event loop. The handler writes to a local
    // variable, so the test must not return before it has run.
    ASSERT_TRUE(krWaitUntil([&] { return settings.has_value(); }));
    EXPECT_EQ(settings->authorizationStatus, KRUserNotificationSettings::AuthorizationAuthorized);
}

} // namespace
