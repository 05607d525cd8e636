/*
 * Runs the fan control view model against a test store and checks what a user action stores, which
 * bindings fire and what is posted. The fixture hands the model a posting function that appends to
 * a list, so the announcement can be read back directly. Fixture tests start in manual mode with
 * set A as the manual set. The last two tests need no fixture: they check the arithmetic between a
 * fraction and a fan speed, which the speeds expected of the model also follow.
 */
#include "app/screens/KRFanControlViewModel.h"
#include "app/screens/KRFanSpeed.h"
#include "core/data/KRFanSetEntity.h"
#include "core/data/KRSensorEntity.h"
#include "core/monitoring/KRFanController.h"
#include "tests/data/KRTestSensorRows.h"
#include "tests/data/KRTestSensorStore.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

struct Post {
    QString name;
    QVariantMap userInfo;
};

class KRFanControlViewModelTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(process.bus.isValid());
        for (const char* key : {"F0Ac", "F1Ac"}) {
            auto fan = krAddSensorRow(store(), 1, key, 2000, 6000);
            // Both fans now span 1200 to 6000, so a fraction of 0.25 means 1200 + 0.25 * 4800 =
            // 2400.
            fan->setMinValue(1200);
            fans.push_back(fan);
        }
        // A holds both fans at their minimum, so a speed written later stands out from 1200. B has
        // no speeds and serves as the other set to switch to.
        setA = store().createFanSetWithName("A", {{"F0Ac", 1200}, {"F1Ac", 1200}});
        setB = store().createFanSetWithName("B", {});
        store().save();
        // Mode and manual set are stored before the model is created, so it starts out in manual
        // mode. The same-mode case below depends on that.
        store().setFanControlMode(KRSensorDataStore::FanControlManual);
        store().setManualFanSetId(setA->identifier());
        model = KRFanControlViewModel::create(
            {process.store, [this](const QString& name, const QVariantMap& userInfo) {
                 posts.push_back({name, userInfo});
             }});
        // Binding does not call back with the current value: a later test expects a single entry
        // in modes without clearing the list first.
        model->controlModeBinding().bind([this](const unsigned& mode) { modes.push_back(mode); });
    }

    KRSensorDataStore& store() { return *process.store; }

    // Declared first and so destroyed last: the model and the entities from its store are released
    // before it.
    KRTestSensorStore process{KRAppModeMain};
    std::vector<std::shared_ptr<KRSensorEntity>> fans;
    std::shared_ptr<KRFanSetEntity> setA;
    std::shared_ptr<KRFanSetEntity> setB;
    std::shared_ptr<KRFanControlViewModel> model;
    std::vector<Post> posts;
    std::vector<unsigned> modes;
};

TEST_F(KRFanControlViewModelTest, ModeChangesWriteOnlyWhatChangedAndAlwaysAnnounce) {
    struct Case {
        unsigned mode;
        bool withSetB;
        bool modeChanged;
        QString fanSetName;
        QString storedSet;
    };
    // Raised beforehand so that a mode change, which clears the flag, can be told from a call that
    // leaves the mode alone.
    store().setDidAutoBoost(true);
    const Case cases[] = {
        // The same mode: neither the mode nor the did-auto-boost flag is written.
        {KRSensorDataStore::FanControlManual, true, false, "B", "B"},
        // A new mode without a set keeps the stored manual set.
        {KRSensorDataStore::FanControlAuto, false, true, "--", "B"},
        {KRSensorDataStore::FanControlManual, false, true, "--", "B"},
    };
    // The cases share one store and run in order: the first makes B the manual set, and the next
    // two pass no set and rely on finding it there.
    for (const Case& c : cases) {
        posts.clear();
        modes.clear();
        const bool boostedBefore = store().didAutoBoost();
        model->changeFanControlMode(c.mode, c.withSetB ? setB : nullptr);
        ASSERT_EQ(posts.size(), 1u) << c.mode;
        EXPECT_EQ(posts[0].name, KRFanController::kFanControllerShouldUpdateNotification);
        EXPECT_EQ(posts[0].userInfo.value("mode").toUInt(), c.mode);
        EXPECT_EQ(posts[0].userInfo.value("modeChanged").toBool(), c.modeChanged);
        EXPECT_EQ(posts[0].userInfo.value("fanSetName").toString(), c.fanSetName);
        EXPECT_EQ(store().fanControlMode(), c.mode);
        EXPECT_EQ(model->controlMode(), c.mode);
        EXPECT_EQ(store().didAutoBoost(), c.modeChanged ? false : boostedBefore);
        // The binding fires once for a changed mode and stays silent for the same mode, although
        // the notification is posted either way.
        EXPECT_EQ(modes, c.modeChanged ? std::vector<unsigned>{c.mode} : std::vector<unsigned>{});
        EXPECT_EQ(store().manualFanSet()->name(), c.storedSet);
    }
}

TEST_F(KRFanControlViewModelTest, StoreAnnouncementsRefreshModeAndLink) {
    store().setFanControlMode(KRSensorDataStore::FanControlAuto);
    store().setManualLinkEnabled(false);
    std::vector<bool> links;
    model->manualLinkEnabledBinding().bind([&](const bool& on) { links.push_back(on); });
    // The store was changed without going through the model, so the handler is called by hand to
    // make it read both settings again.
    model->sensorDataStoreFanControlSettingsDidChange();
    EXPECT_EQ(model->controlMode(), KRSensorDataStore::FanControlAuto);
    EXPECT_FALSE(model->manualLinkEnabled());
    EXPECT_EQ(modes, std::vector<unsigned>{KRSensorDataStore::FanControlAuto});
    EXPECT_EQ(links, std::vector<bool>{false});

    model->changeManualLinkEnabled(true);
    EXPECT_TRUE(store().manualLinkEnabled());
    EXPECT_EQ(links, (std::vector<bool>{false, true}));
}

TEST_F(KRFanControlViewModelTest, ManualSpeedFollowsTheLink) {
    struct Case {
        bool link;
        double fraction;
        QVariant f0, f1;
    };
    // Limits 1200 and 6000; the second fan is the one tapped.
    for (const Case& c : {Case{true, 0.5, 3600, 3600}, Case{false, 0.25, 3600, 2400}}) {
        // The second case builds on the first. Linked, 0.5 gives 1200 + 0.5 * 4800 = 3600 for both
        // fans; unlinked, 0.25 gives 2400 for the tapped fan while the other keeps its 3600.
        store().setManualLinkEnabled(c.link);
        posts.clear();
        model->changeFanSpeedWithPercent(c.fraction, fans[1]);
        const QVariantMap speeds = store().manualFanSet()->valueDict().value();
        EXPECT_EQ(speeds.value("F0Ac").toInt(), c.f0.toInt()) << c.link;
        EXPECT_EQ(speeds.value("F1Ac").toInt(), c.f1.toInt()) << c.link;
        // The model saves the new speed itself, so nothing is left pending in the store.
        EXPECT_FALSE(store().hasUnsavedChanges());
        ASSERT_EQ(posts.size(), 1u);
        EXPECT_FALSE(posts[0].userInfo.value("modeChanged").toBool());
        EXPECT_EQ(posts[0].userInfo.value("fanSetName").toString(), "A");
    }
}

TEST_F(KRFanControlViewModelTest, ManualSpeedWithoutManualSetDoesNothing) {
    // An empty id leaves no manual set to write to, so even a full-speed request must not reach A,
    // which still exists.
    store().setManualFanSetId(QString());
    model->changeFanSpeedWithPercent(1.0, fans[0]);
    EXPECT_TRUE(posts.empty());
    EXPECT_EQ(setA->valueDict()->value("F0Ac").toInt(), 1200);
}

TEST(KRFanSpeed, SpeedForFraction) {
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double fraction, minValue, maxValue;
        qint32 speed;
    };
    // Fractions are held to 0 through 1, and NaN counts as 0. A result too large for qint32 stops
    // at 2147483647, and 0.4999 * 3 = 1.4997 gives 1.
    const Case cases[] = {
        {0.25, 1200, 6000, 2400}, {1.0, 1200, 6000, 6000}, {1.5, 1200, 6000, 6000},
        {-0.2, 1200, 6000, 1200}, {0, 1200, 6000, 1200},   {0.5, 3000, 3000, 3000},
        {nan, 1200, 6000, 1200},  {inf, 1200, 6000, 6000}, {1.0, 0, 1e12, 2147483647},
        {0.4999, 0, 3, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(KRFanSpeed::speedForFraction(c.fraction, c.minValue, c.maxValue), c.speed)
            << c.fraction << " " << c.minValue << " " << c.maxValue;
    }
}

TEST(KRFanSpeed, FractionForSpeedAndTheRoundTrip) {
    // Equal limits leave a span of zero, which must yield 0 rather than a division by zero.
    EXPECT_EQ(KRFanSpeed::fractionForSpeed(3000, 3000, 3000), 0);
    EXPECT_EQ(KRFanSpeed::fractionForSpeed(2400, 1200, 6000), 0.25);
    const double fraction = KRFanSpeed::fractionForSpeed(3612, 1200, 6000);
    EXPECT_EQ(KRFanSpeed::speedForFraction(fraction, 1200, 6000), 3612);
    // Every whole speed within the limits survives the trip.
    for (int speed = 1200; speed <= 6000; ++speed) {
        // Most of these fractions have no exact double, so the way back must still land on the
        // same whole speed. The assertion stops at the first miss instead of reporting thousands.
        ASSERT_EQ(KRFanSpeed::speedForFraction(KRFanSpeed::fractionForSpeed(speed, 1200, 6000),
                                               1200, 6000),
                  speed);
    }
}

} // namespace
