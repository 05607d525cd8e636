/*
 * Checks that the sensor and fan view models present the store's lists and settings and pass its
 * announcements on through bindings. A test binds a counter or recorder, changes the store or the
 * model, and then either calls the model's delegate methods itself or waits for the store to reach
 * them. The hand-made calls tell what a model does with an announcement; the last test shows that
 * announcements arrive without such help.
 */
#include "app/screens/KRFanViewModel.h"
#include "app/screens/KRSensorViewModel.h"
#include "core/data/KRSensorCategoryEntity.h"
#include "core/data/KRSensorEntity.h"
#include "tests/data/KRTestSensorRows.h"
#include "tests/data/KRTestSensorStore.h"
#include "tests/foundation/KRTestWait.h"

#include <gtest/gtest.h>

namespace {

// The store holds three sensors in two categories and a third category that is empty, which is
// enough to tell full lists from filtered ones.
class KRSensorViewModelTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(process.bus.isValid());
        krAddSensorRow(store(), 0, "TC0P", 40);
        krAddSensorRow(store(), 1, "F0Ac", 2000, 6000);
        // A computed fan is no fan of the fan lists.
        krAddSensorRow(store(), 1, "AverageFan", 2000, 6000, 2);
        // A voltage category without sensors.
        store().createOrUpdateCategoryWithName("Voltage", view())->setType(2);
        // Saved before a test creates its model, so the rows are in the store when the model first
        // reads its lists.
        store().save();
    }

    KRSensorDataStore& store() { return *process.store; }
    std::shared_ptr<KRStoreContext> view() { return store().coreDataStack()->viewContext(); }

    KRTestSensorStore process{KRAppModeMain};
};

TEST_F(KRSensorViewModelTest, ListsComeFromTheStoreAndFollowItsAnnouncements) {
    const auto model = KRSensorViewModel::create({process.store, nullptr});
    QStringList names;
    for (const auto& category : model->categories()) {
        names.append(category->name());
    }
    EXPECT_EQ(names, (QStringList{"Temperature", "Fan", "Voltage"}));
    // Voltage is missing here because it has no sensors, though the full list above includes it.
    ASSERT_EQ(model->validCategories().size(), 2);
    EXPECT_EQ(model->validCategories().last()->name(), "Fan");
    EXPECT_EQ(model->sensors().size(), 3);
    // No main sensor was chosen; the temperature sensor is what the model gives in that case.
    EXPECT_EQ(model->mainSensor()->key(), "TC0P");
    EXPECT_EQ(model->tempSensors().size(), 1);
    EXPECT_FALSE(model->settingsBinding().value());

    int sensorsFired = 0;
    int settingsFired = 0;
    int categoriesFired = 0;
    // Binding does not call the closure at once: a call at this point would see three sensors, not
    // four, and would raise the count checked below to 2.
    model->sensorsBinding().bind([&](const auto& sensors) {
        ++sensorsFired;
        EXPECT_EQ(sensors.size(), 4);
    });
    model->settingsBinding().bind([&](const bool& changed) {
        ++settingsFired;
        EXPECT_TRUE(changed);
    });
    model->categoriesBinding().bind([&](const auto& categories) {
        ++categoriesFired;
        // The three categories from the set-up and the one that comes with the new sensor of type
        // 3.
        EXPECT_EQ(categories.size(), 4);
    });
    krAddSensorRow(store(), 3, "IC0R", 1.5);
    store().save();
    // Called directly, as the store and the data manager would, so the counts can be checked
    // without waiting. The three calls lead to one firing of each binding.
    model->sensorDataStoreSensorsDidChanged(store().allSensors());
    model->sensorDataStoreSensorSettingsDidChange();
    model->dataManagerDataSetReady();
    EXPECT_EQ(sensorsFired, 1);
    EXPECT_EQ(settingsFired, 1);
    EXPECT_EQ(categoriesFired, 1);
    EXPECT_EQ(model->categories().size(), 4);
    EXPECT_EQ(model->getCategoryWithType(3)->name(), "Current");
    EXPECT_EQ(model->getCategoryWithName("Fan")->type(), 1);
    // 1.5 has an exact binary form, so comparing for equality is sound.
    EXPECT_EQ(model->getSensorByKey("IC0R")->value(), 1.5);
}

TEST_F(KRSensorViewModelTest, MainSensorFiresAtOnceAndIsStored) {
    const auto model = KRSensorViewModel::create({process.store, nullptr});
    std::vector<QString> fired;
    model->mainSensorBinding().bind(
        [&](const std::shared_ptr<KRSensorEntity>& sensor) { fired.push_back(sensor->key()); });
    // One call has to reach three places before it returns: the binding, the store's main sensor
    // and the saved preference, which holds the sensor's key.
    model->setMainSensor(store().getSensorByKey("F0Ac"));
    EXPECT_EQ(fired, std::vector<QString>{"F0Ac"});
    EXPECT_EQ(store().mainSensor()->key(), "F0Ac");
    EXPECT_EQ(process.prefs->stringForKey(KRSensorDataStore::kMainSensorKey), "F0Ac");
}

// Each setting is read back from the store and from the model, so a setter that changed only one
// of them would be noticed.
TEST_F(KRSensorViewModelTest, ShowSettingsGoStraightToTheStore) {
    const auto model = KRSensorViewModel::create({process.store, nullptr});
    model->setShowUnknownSensors(true);
    model->setShowHIDSensors(true);
    model->setShowComputedSensors(false);
    EXPECT_TRUE(store().showUnknownSensors());
    EXPECT_TRUE(store().showHIDSensors());
    EXPECT_FALSE(store().showComputedSensors());
    EXPECT_TRUE(model->showUnknownSensors());
    EXPECT_TRUE(model->showHIDSensors());
    EXPECT_FALSE(model->showComputedSensors());
}

TEST_F(KRSensorViewModelTest, FanModelListsRealFansAndFollowsTheValueType) {
    const auto model = KRFanViewModel::create(process.store);
    // Two rows have the fan type, but the computed AverageFan is left out, which leaves F0Ac.
    ASSERT_EQ(model->fanSensors().size(), 1);
    EXPECT_EQ(model->fanSensors().first()->key(), "F0Ac");
    EXPECT_EQ(model->fanCategory()->type(), 1);
    EXPECT_EQ(model->fanValueBinding().value(), KRSensorDataStore::FanValueRPM);
    std::vector<unsigned> types;
    model->fanValueBinding().bind([&](const unsigned& type) { types.push_back(type); });
    model->setFanValueType(KRSensorDataStore::FanValuePercent);
    model->sensorDataStoreFanSettingsDidChange();
    // Exactly one entry: the setter and the announcement together fire the binding once.
    EXPECT_EQ(types, std::vector<unsigned>{KRSensorDataStore::FanValuePercent});

    krAddSensorRow(store(), 1, "F1Ac", 2000, 6000);
    int fired = 0;
    model->fanSensorsBinding().bind([&](const auto& fans) {
        ++fired;
        EXPECT_EQ(fans.size(), 2);
    });
    // The announcement carries an empty list, yet the binding receives two fans. The model reads
    // the fans from the store and does not rely on the argument.
    model->sensorDataStoreSensorsDidChanged({});
    EXPECT_EQ(fired, 1);
}

TEST_F(KRSensorViewModelTest, ModelsHearTheStoreThroughItsDelegateList) {
    const auto model = KRSensorViewModel::create({process.store, nullptr});
    const auto fans = KRFanViewModel::create(process.store);
    int settings = 0;
    int fanTypes = 0;
    model->settingsBinding().bind([&](const bool&) { ++settings; });
    fans->fanValueBinding().bind([&](const unsigned&) { ++fanTypes; });
    store().setShowUnknownSensors(true);
    store().setFanValueType(KRSensorDataStore::FanValuePercent);
    // The announcements may come later, so the test waits. It asks for exactly one firing of each
    // binding; a second firing of one before the first of the other would keep the condition false
    // until the wait runs out.
    ASSERT_TRUE(krWaitUntil([&] { return settings == 1 && fanTypes == 1; }));
}

} // namespace
