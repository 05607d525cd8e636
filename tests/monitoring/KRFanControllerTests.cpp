/*
 * Checks when a fan controller writes speeds, which fans it leaves alone and which condition takes
 * over in automatic boost. The fixture joins a controller to a store, to fields that stand for the
 * machine's state, and to a fake tool that records its runs. A test saves rows and conditions,
 * drives the controller, then reads the runs back as short strings. Reading takes the runs away,
 * so an expectation covers just what was written since the reading before.
 */
#include "core/data/KRFanConditionEntity.h"
#include "core/data/KRFanSetEntity.h"
#include "core/data/KRNotificationUtils.h"
#include "core/data/KRSensorCategoryEntity.h"
#include "core/data/KRSensorDataStore.h"
#include "core/data/KRSensorEntity.h"
#include "core/data/KRSettingsDataStore.h"
#include "core/monitoring/KRFanController.h"
#include "platform/foundation/KRDistributedNotificationCenter.h"
#include "platform/foundation/KRMainQueue.h"
#include "platform/store/KRStoreContext.h"
#include "tests/data/KRTestSensorStore.h"
#include "tests/foundation/KRTestWait.h"
#include "tests/monitoring/KRTestUpdateInterval.h"
#include "tests/tools/KRFakeSMCTool.h"

#include <QtCore/QByteArray>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

using namespace std::chrono_literals;

class Announcements : public KRDistributedNotificationObserver {
public:
    void distributedNotificationReceived(const QString&, const QVariantMap& userInfo) override {
        received.append(userInfo);
    }
    QList<QVariantMap> received;
};

// An aggregate, so a case spells out the leading members and leaves the rest at their defaults:
// {80, "TC0P", 2} sets threshold, sensor and battery state.
struct Condition {
    double threshold;
    QString sensorKey = QStringLiteral("TC0P");
    unsigned batteryState = 0;
    bool externalDisplay = false;
    bool withFanSet = true;
};

class KRFanControllerTest : public testing::Test {
protected:
    void SetUp() override {
        // A T2 machine, so every write shows whether the fan was left to the system.
        setenv("KELVARA_MACHINE", "MacBookPro15,1", 1);
        ASSERT_TRUE(process.bus.isValid());
        settings = std::make_shared<KRSettingsDataStore>(process.prefs, process.store);
        // Each call moves the clock on by one second, so conditions made one after the other
        // differ in creation time even when their thresholds are equal.
        store().setClock([this] { return created = created.addSecs(1); });
        controller = makeController();
    }

    // The last three dependencies read the fixture's fields when they are called, so a test can
    // change power, display or granted under a running controller. Calling this again gives a
    // controller without memory of the first on the same store, as after a restart.
    std::shared_ptr<KRFanController> makeController() {
        return KRFanController::create({process.store, settings, nullptr, nullptr,
                                        [this] { return power; }, [this] { return display; },
                                        [this] { return granted; }});
    }

    KRSensorDataStore& store() { return *process.store; }

    std::shared_ptr<KRSensorEntity> row(const QString& key, qint16 type, double value,
                                        double minimum = 0, double maximum = 0) {
        const auto view = store().coreDataStack()->viewContext();
        auto category = store().createOrUpdateCategoryWithName(
            type == 1 ? QStringLiteral("Fan") : QStringLiteral("Temperature"), view);
        category->setType(type);
        auto sensor = store().createSensorWithKey(key, view);
        sensor->setName(key + QStringLiteral(" name"));
        sensor->setFullName(key + QStringLiteral(" full"));
        sensor->setGroup(1);
        sensor->setCategory(category);
        sensor->setValue(value);
        sensor->setMinValue(minimum);
        sensor->setMaxValue(maximum);
        store().save();
        return sensor;
    }

    void addFans() {
        row("0", 1, 2000, 1200, 6000);
        row("1", 1, 2000, 1200, 6000);
    }

    // The speeds follow from the threshold at 50 rpm a degree, so a write tells which condition
    // won: 80 gives "set80" and 4000 rpm, 60 gives "set60" and 3000. The entry "x" names no fan
    // and must not lead to a write. Tests add the TC0P row before they call this.
    std::shared_ptr<KRFanConditionEntity> condition(const Condition& c) {
        const auto fanSet = store().createFanSetWithName(
            QStringLiteral("set%1").arg(c.threshold),
            {{"0", c.threshold * 50}, {"1", c.threshold * 50}, {"x", 3000}});
        const auto condition = store().createFanConditionWithFanSet(
            fanSet, store().getSensorByKey("TC0P"), c.threshold, c.batteryState, c.externalDisplay);
        // Replacing the key after creation allows one without a sensor row, such as "ZZZZ", or the
        // special "any-sensor".
        condition->setSensorKey(c.sensorKey);
        if (!c.withFanSet) {
            condition->setFanSet(nullptr);
        }
        store().save();
        return condition;
    }

    void removeConditions() {
        for (const auto& condition : store().allFanConditions()) {
            store().deleteObject(condition);
        }
        store().save();
    }

    // The tool runs as "<fan>:<rpm>", " auto" when the fan was left to the system.
    QStringList writes() {
        QStringList result;
        const QStringList runs = tool.takeRuns();
        // Runs come in pairs, the mode and then the target of the same fan, hence the step of two.
        // A last run without a partner is passed over.
        for (qsizetype i = 0; i + 1 < runs.size(); i += 2) {
            const QStringList mode = runs[i].split(' ');
            const QStringList target = runs[i + 1].split(' ');
            // The fourth word is a four-byte float in hex, in this machine's byte order, and the
            // copy needs all eight digits. On a little-endian machine "00803b45" reads as 3000.
            const QByteArray bytes = QByteArray::fromHex(target[3].toLatin1());
            float rpm = 0;
            std::memcpy(&rpm, bytes.constData(), sizeof(rpm));
            result.append(QStringLiteral("%1:%2%3")
                              .arg(target[1].mid(1, 1))
                              .arg(rpm)
                              .arg(mode[3] == "00" ? " auto" : ""));
        }
        return result;
    }

    KRTestSensorStore process{KRAppModeHelper};
    KRFakeSMCTool tool;
    std::shared_ptr<KRSettingsDataStore> settings;
    std::shared_ptr<KRFanController> controller;
    QDateTime created = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);
    KRPowerSourceState power = KRPowerSourceStateUnknown;
    bool display = false;
    bool granted = true;
};

} // namespace

TEST(KRFanControllerKeys, FanNumbersAreParsedStrictly) {
    // Plain numbers from 0 to 19 pass. Padding to three digits is refused, and so is the last key,
    // which is a digit in Unicode but not in ASCII.
    const std::pair<QString, std::optional<unsigned long>> cases[] = {{"0", 0},
                                                                      {"7", 7},
                                                                      {"19", 19},
                                                                      {"20", std::nullopt},
                                                                      {"-1", std::nullopt},
                                                                      {"+1", std::nullopt},
                                                                      {" 1", std::nullopt},
                                                                      {"1a", std::nullopt},
                                                                      {"", std::nullopt},
                                                                      {"001", std::nullopt},
                                                                      {"٣", std::nullopt}};
    for (const auto& [key, number] : cases) {
        EXPECT_EQ(KRFanController::fanNumberFromKey(key), number) << key.toStdString();
    }
}

TEST_F(KRFanControllerTest, SystemAndManualModesWriteTheFansTheyMay) {
    // Set up before the database build saved any fan: the rows are fetched again at the start.
    controller->setup();
    EXPECT_TRUE(controller->fanSensors().isEmpty());
    addFans();
    // Three rows that must stay out of the writes: fan 2 for its negative minimum, "x" as no
    // number, and 25 as a number above 19.
    row("2", 1, 0, -1, 6000);
    row("x", 1, 2000, 1200, 6000);
    row("25", 1, 2000, 1200, 6000);

    controller->start();
    EXPECT_EQ(writes(), QStringList({"0:1200 auto", "1:1200 auto"}));

    store().setFanControlMode(KRSensorDataStore::FanControlManual);
    // Manual mode without a chosen fan set writes nothing; it does not fall back to the minimum
    // speeds.
    controller->start();
    EXPECT_EQ(writes(), QStringList());

    // Fan 1's speed is beyond its maximum and fan 2 is not listed: both are left alone.
    const auto manual = store().createFanSetWithName(
        "Manual", {{"0", 3000.7}, {"1", 9000}, {"x", 3000}, {"25", 3000}});
    store().save();
    store().setManualFanSetId(manual->identifier());
    controller->start();
    // The 3000.7 is cut to 3000, not rounded to 3001. "x" and "25" have speeds in range and are
    // still dropped for their keys.
    EXPECT_EQ(writes(), QStringList({"0:3000"}));

    granted = false;
    for (unsigned mode : {0u, 1u, 2u}) {
        store().setFanControlMode(mode);
        controller->start();
    }
    EXPECT_EQ(writes(), QStringList());
}

TEST_F(KRFanControllerTest, FansGoBackToTheSystemAtTheirMinimumWhateverTheMode) {
    addFans();
    const auto manual = store().createFanSetWithName("Manual", {{"0", 4800}, {"1", 4800}});
    store().save();
    store().setManualFanSetId(manual->identifier());
    for (unsigned mode : {1u, 2u}) {
        store().setFanControlMode(mode);
        controller->start();
        // Discards what the start wrote, which depends on the mode, so the next reading holds the
        // hand-back alone.
        writes();
        controller->returnFansToSystem();
        EXPECT_EQ(writes(), QStringList({"0:1200 auto", "1:1200 auto"})) << mode;
    }
    granted = false;
    controller->returnFansToSystem();
    EXPECT_EQ(writes(), QStringList());
}

// Each case replaces the conditions and readings, asks for one evaluation and compares the winner
// and the sensor that caused it. The highest threshold that holds wins: at 85 both 60 and 80 hold
// and 80 is taken, at 70 only 60 is left. Readings count as whole degrees, so 79.5 holds against
// 80 and 79.49 does not. With "any-sensor" the cause is the sensor that got there, TG0P at 81
// while TC0P is at 65.
TEST_F(KRFanControllerTest, TheFirstQualifyingConditionThatHoldsWins) {
    addFans();
    const auto cpu = row("TC0P", 0, 0);
    const auto gpu = row("TG0P", 0, 0);
    struct Case {
        QList<Condition> conditions;
        double cpu;
        double gpu;
        KRPowerSourceState power;
        bool display;
        double winner; // threshold, 0 for none
        QString cause;
    };
    const Case cases[] = {
        {{{60}, {80}}, 85, 0, KRPowerSourceStateUnknown, false, 80, "TC0P"},
        {{{60}, {80}}, 70, 0, KRPowerSourceStateUnknown, false, 60, "TC0P"},
        {{{60}, {80}}, 50, 0, KRPowerSourceStateUnknown, false, 0, {}},
        {{{60}, {80, "any-sensor"}}, 65, 81, KRPowerSourceStateUnknown, false, 80, "TG0P"},
        {{{80}}, 79.5, 0, KRPowerSourceStateUnknown, false, 80, "TC0P"},
        {{{80}}, 79.49, 0, KRPowerSourceStateUnknown, false, 0, {}},
        {{{80, "TC0P", 2}}, 85, 0, KRPowerSourceStateUnknown, false, 80, "TC0P"},
        {{{80, "TC0P", 2}}, 85, 0, KRPowerSourceStateDischarging, false, 80, "TC0P"},
        {{{80, "TC0P", 2}}, 85, 0, KRPowerSourceStateAC, false, 0, {}},
        {{{80, "TC0P", 0}}, 85, 0, KRPowerSourceStateCharging, false, 80, "TC0P"},
        {{{80, "TC0P", 0, true}}, 85, 0, KRPowerSourceStateUnknown, false, 0, {}},
        {{{80, "TC0P", 0, true}}, 85, 0, KRPowerSourceStateUnknown, true, 80, "TC0P"},
        // Equal thresholds keep creation order.
        {{{70, "TG0P"}, {70, "TC0P"}}, 85, 85, KRPowerSourceStateUnknown, false, 70, "TG0P"},
        // No fan set, or no sensor row: the next condition is taken.
        {{{80, "TC0P", 0, false, false}, {60}},
         85,
         0,
         KRPowerSourceStateUnknown,
         false,
         60,
         "TC0P"},
        {{{80, "ZZZZ"}, {60}}, 85, 85, KRPowerSourceStateUnknown, false, 60, "TC0P"},
    };
    int index = 0;
    for (const Case& c : cases) {
        removeConditions();
        for (const Condition& spec : c.conditions) {
            condition(spec);
        }
        cpu->setValue(c.cpu);
        gpu->setValue(c.gpu);
        power = c.power;
        display = c.display;
        // Called directly, so neither the control mode nor the count of samples plays a part. One
        // controller serves all cases and must also let go of the winner of the case before.
        controller->handleAutoBoostFanController();
        const auto& active = controller->activeFanCondition();
        EXPECT_EQ(active ? active->threshold() : 0, c.winner) << "case " << index;
        const auto& cause = controller->overheatSensor();
        EXPECT_EQ(cause ? cause->key() : QString(), c.cause) << "case " << index;
        ++index;
    }
}

TEST_F(KRFanControllerTest, EachEngagementIsWrittenAndAnnouncedOnceAndReleaseHandsBack) {
    const auto announcements = std::make_shared<Announcements>();
    KRDistributedNotificationCenter::defaultCenter().addObserver(
        announcements, KRFanController::kFanControllerAutoBoostActiveNotification);
    addFans();
    const auto cpu = row("TC0P", 0, 85);
    store().setFanControlMode(KRSensorDataStore::FanControlAuto);

    // Without conditions nothing is written: the fans keep what the last mode wrote.
    controller->start();
    EXPECT_EQ(writes(), QStringList());

    condition({60});
    condition({80});
    controller->start();
    EXPECT_EQ(writes(), QStringList({"0:4000", "1:4000"}));
    EXPECT_TRUE(store().didAutoBoost());
    controller->start();
    EXPECT_EQ(writes(), QStringList());
    ASSERT_TRUE(krWaitUntil([&] { return announcements->received.size() == 1; }));
    const QVariantMap first = announcements->received.first();
    EXPECT_EQ(first.value("fanSetName"), "set80");
    EXPECT_EQ(first.value("sensorName"), "TC0P name");
    EXPECT_TRUE(first.value("sensorValue").toString().startsWith("85"))
        << first.value("sensorValue").toString().toStdString();

    // At 70 the condition of 80 no longer holds and that of 60 takes over: a new engagement,
    // written at 60 x 50 = 3000 rpm and announced again.
    cpu->setValue(70);
    controller->start();
    EXPECT_EQ(writes(), QStringList({"0:3000", "1:3000"}));
    ASSERT_TRUE(krWaitUntil([&] { return announcements->received.size() == 2; }));
    EXPECT_EQ(announcements->received.last().value("fanSetName"), "set60");

    cpu->setValue(50);
    controller->start();
    EXPECT_EQ(writes(), QStringList({"0:1200 auto", "1:1200 auto"}));
    EXPECT_FALSE(store().didAutoBoost());
    controller->start();
    EXPECT_EQ(writes(), QStringList());

    // A restarted helper re-applies a holding condition once, though the flag survived.
    cpu->setValue(85);
    controller->start();
    EXPECT_EQ(writes().size(), 2);
    controller = makeController();
    controller->start();
    EXPECT_EQ(writes(), QStringList({"0:4000", "1:4000"}));
    ASSERT_TRUE(krWaitUntil([&] { return announcements->received.size() == 4; }));
    // The four are 80, 60, 80 again, and 80 from the new controller; the release sent none. The
    // extra wait gives a fifth the time to show up.
    KRMainQueue::drainFor(100ms);
    EXPECT_EQ(announcements->received.size(), 4);
}

// Samples are counted until their number times the interval makes ten seconds. At 2 s four samples
// leave the count at 4, and the fifth (5 x 2 = 10) evaluates the conditions and sets it back to 0.
// At 10 s a single sample is enough.
TEST_F(KRFanControllerTest, ConditionsAreEvaluatedEveryTenSecondsOfSamples) {
    addFans();
    const auto cpu = row("TC0P", 0, 85);
    condition({80});
    store().setFanControlMode(KRSensorDataStore::FanControlAuto);

    krWriteUpdateInterval(*process.prefs, 2);
    for (int sample = 1; sample <= 4; ++sample) {
        controller->sensorMonitorDidReadSensors({});
        EXPECT_EQ(controller->timerCount(), sample);
    }
    EXPECT_FALSE(controller->activeFanCondition());
    controller->sensorMonitorDidReadSensors({});
    EXPECT_EQ(controller->timerCount(), 0);
    EXPECT_TRUE(controller->activeFanCondition());
    EXPECT_EQ(writes().size(), 2);

    krWriteUpdateInterval(*process.prefs, 10);
    cpu->setValue(50);
    controller->sensorMonitorDidReadSensors({});
    EXPECT_FALSE(controller->activeFanCondition());
    EXPECT_EQ(writes().size(), 2);

    // Outside automatic boost the samples are not counted.
    store().setFanControlMode(KRSensorDataStore::FanControlSystem);
    krWriteUpdateInterval(*process.prefs, 2);
    controller->sensorMonitorDidReadSensors({});
    EXPECT_EQ(controller->timerCount(), 0);
    EXPECT_EQ(writes(), QStringList());
}

// The posts must not be merged. With one fan in the store a start adds one entry, so three entries
// mean three starts.
TEST_F(KRFanControllerTest, EveryShouldUpdateNotificationGivesOneStart) {
    row("0", 1, 2000, 1200, 6000);
    for (int i = 0; i < 3; ++i) {
        KRNotificationUtils::postGlobalNotification(
            KRFanController::kFanControllerShouldUpdateNotification,
            {{"mode", 0u}, {"modeChanged", true}, {"fanSetName", "--"}});
    }
    QStringList all;
    ASSERT_TRUE(krWaitUntil([&] {
        all += writes();
        return all.size() >= 3;
    }));
    KRMainQueue::drainFor(700ms);
    all += writes();
    EXPECT_EQ(all, QStringList({"0:1200 auto", "0:1200 auto", "0:1200 auto"}));
}
