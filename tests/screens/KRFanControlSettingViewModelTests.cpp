/*
 * Checks the model for editing fan sets and fan conditions against a real store. Each test puts
 * its sets into the store, builds a model over them, edits through the model and then looks at its
 * lists, selections and bindings and at the entities themselves. Edits stay pending in the store's
 * context until a save, and a rollback or reset drops them. To tell pending from saved, the tests
 * read the set names through a second context on the same coordinator.
 */
#include "app/screens/KRFanControlSettingViewModel.h"
#include "core/data/KRFanConditionEntity.h"
#include "core/data/KRFanSetEntity.h"
#include "core/data/KRLocalized.h"
#include "core/data/KRSensorEntity.h"
#include "platform/store/KRStoreContext.h"
#include "tests/data/KRTestSensorRows.h"
#include "tests/data/KRTestSensorStore.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// Every test starts with two fans running at 2000 in a range of 1200 to 6000, and two temperature
// sensors reading 40 and 80 of 100.
class KRFanControlSettingViewModelTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(process.bus.isValid());
        for (const char* key : {"F0Ac", "F1Ac"}) {
            krAddSensorRow(store(), 1, key, 2000, 6000)->setMinValue(1200);
        }
        krAddSensorRow(store(), 0, "TC0P", 40, 100);
        krAddSensorRow(store(), 0, "TG0P", 80, 100);
        // Saved, so that a rollback in a test drops only the test's own edits and keeps these
        // sensors, and so that another context can find them.
        store().save();
    }

    KRSensorDataStore& store() { return *process.store; }

    // Leaves the set unsaved. A test that needs it to outlast a rollback or reset has to save the
    // store afterwards.
    std::shared_ptr<KRFanSetEntity> addSet(const QString& name) {
        auto set = store().createFanSetWithName(name, {});
        // A creation time of its own, so the sets keep the order they were made in.
        set->setCreated(QDateTime::fromSecsSinceEpoch(1'700'000'000 + ++made));
        return set;
    }

    // A context of its own on the store file, as another process has.
    std::shared_ptr<KRStoreContext> otherProcess() {
        // Shares the coordinator but not the pending changes: it sees what was saved, and its own
        // changes reach the main context only after a save and a refresh.
        return KRStoreContext::create(KRStoreContext::ConcurrencyType::PrivateQueue,
                                      store().coreDataStack()->persistentStoreCoordinator());
    }

    QStringList savedSetNames() {
        QStringList names;
        // Uses a new context on each call, so no objects fetched earlier can hide the present
        // state of the store.
        for (const auto& set : store().allFanSetsInContext(otherProcess())) {
            names.append(set->name());
        }
        return names;
    }

    KRTestSensorStore process{KRAppModeMain};
    // Keeps counting across rollbacks within a test, so each set gets a later creation time than
    // the ones added before it.
    int made = 0;
};

// The plain name is tried first, then the suffixes 1, 2 and so on. A gap is filled, so "Untitled
// Set 1" alone leaves the plain name free, and the comparison respects case.
TEST_F(KRFanControlSettingViewModelTest, NewSetTakesTheFirstFreeUntitledName) {
    struct Case {
        QStringList existing;
        QString expected;
    };
    const Case cases[] = {
        {{}, "Untitled Set"},
        {{"Untitled Set"}, "Untitled Set 1"},
        {{"Untitled Set", "Untitled Set 1"}, "Untitled Set 2"},
        {{"Untitled Set 1"}, "Untitled Set"},
        {{"Untitled Set 2", "Untitled Set", "Untitled Set 1"}, "Untitled Set 3"},
        {{"untitled set"}, "Untitled Set"},
    };
    for (const Case& c : cases) {
        // Drops the unsaved sets of the previous case, both the added ones and the model's new
        // one, so each case begins without sets.
        store().rollback();
        for (const QString& name : c.existing) {
            addSet(name);
        }
        KRFanControlSettingViewModel model(process.store);
        int fired = 0;
        // Bound before the edit. The final count of 1 means that binding alone does not call the
        // listener and that adding a set calls it once.
        model.fanSensorsBinding().bind([&](const auto&) { ++fired; });
        model.addNewFanSet();
        // Stops here on a wrong count, since last() below needs a list that is not empty.
        ASSERT_EQ(model.fanSets().size(), c.existing.size() + 1);
        EXPECT_EQ(model.selectedFanSet(), model.fanSets().last());
        EXPECT_EQ(model.selectedFanSetBinding().value(), model.selectedFanSet());
        EXPECT_EQ(model.selectedFanSet()->name(), c.expected) << c.existing.join(",").toStdString();
        // A new set starts each fan at its minimum speed, 1200, and not at the current 2000.
        EXPECT_EQ(model.selectedFanSet()->valueDict(),
                  (QVariantMap{{"F0Ac", 1200.0}, {"F1Ac", 1200.0}}));
        EXPECT_EQ(fired, 1);
    }
}

// Conditions outlive the set they boost to. The one on "third" moves to "first" and, once that is
// removed too, to "second"; the condition already on "second" stays where it is.
TEST_F(KRFanControlSettingViewModelTest, RemovingASetMovesItsConditionsToTheFirstRemainingSet) {
    const auto first = addSet("first");
    const auto second = addSet("second");
    const auto third = addSet("third");
    const auto sensor = store().getSensorByKey("TC0P");
    const auto onThird = store().createFanConditionWithFanSet(third, sensor, 60, 0, false);
    const auto onSecond = store().createFanConditionWithFanSet(second, sensor, 70, 0, false);
    KRFanControlSettingViewModel model(process.store);
    model.removeFanSet(third);
    EXPECT_EQ(model.fanSets(), (QList{first, second}));
    // The selection follows another rule than the conditions: here it goes to the last remaining
    // set, while the condition goes to the first.
    EXPECT_EQ(model.selectedFanSet(), second);
    EXPECT_EQ(onThird->fanSet(), first);
    EXPECT_EQ(onSecond->fanSet(), second);
    model.removeFanSet(first);
    EXPECT_EQ(onThird->fanSet(), second);
}

TEST_F(KRFanControlSettingViewModelTest, NewConditionWatchesAnUnwatchedSensorBelowItsMaximum) {
    KRFanControlSettingViewModel model(process.store);
    model.addNewFanCondition();
    EXPECT_TRUE(model.fanConditions().isEmpty()) << "no fan set to boost to";

    addSet("boost");
    // A second model, because the first one was built before the set existed.
    KRFanControlSettingViewModel withSet(process.store);
    // The third entry covers the case where both sensors are watched already: the choice returns
    // to the first one, with the same threshold of 60. For TG0P, 1.5 times 80 would be 120, so the
    // maximum of 100 applies.
    struct Expected {
        QString sensorKey;
        double threshold;
    };
    // TC0P reads 40 of 100 degrees, TG0P 80: 1.5 times the value, at most the maximum.
    for (const Expected& e : {Expected{"TC0P", 60}, Expected{"TG0P", 100}, Expected{"TC0P", 60}}) {
        withSet.addNewFanCondition();
        const auto condition = withSet.selectedFanCondition();
        ASSERT_TRUE(condition);
        EXPECT_EQ(condition, withSet.fanConditions().last());
        EXPECT_EQ(condition->sensorKey(), e.sensorKey);
        EXPECT_DOUBLE_EQ(condition->threshold(), e.threshold);
        EXPECT_EQ(condition->fanSet()->name(), "boost");
        EXPECT_EQ(condition->batteryState(), 0);
        EXPECT_FALSE(condition->externalDisplayConnected());
    }
}

// In automatic mode a save without conditions is refused: the handler gets false and an error,
// nothing is written and the edits stay pending. Adding one condition lets the same model save.
TEST_F(KRFanControlSettingViewModelTest, AutoBoostWithoutConditionsIsNotSaved) {
    addSet("boost");
    KRFanControlSettingViewModel model(process.store);
    model.setPreferredMode(KRSensorDataStore::FanControlAuto);
    model.addNewFanSet();
    // Starts empty, so a handler that was never called differs from one called with false. The
    // checks directly after each save also require the handler to run before the call returns.
    std::optional<bool> success;
    std::optional<KRError> failure;
    model.saveChangesWithCompletionHandler([&](bool ok, const std::optional<KRError>& error) {
        success = ok;
        failure = error;
    });
    ASSERT_EQ(success, false);
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->code(), 1);
    EXPECT_EQ(failure->localizedDescription(),
              KRLocalized::string("add-fan-condition-alert-message"));
    EXPECT_TRUE(savedSetNames().isEmpty());
    EXPECT_TRUE(store().hasUnsavedChanges()) << "the edits stay for the user to finish";

    model.addNewFanCondition();
    model.saveChangesWithCompletionHandler([&](bool ok, const std::optional<KRError>& error) {
        success = ok;
        failure = error;
    });
    EXPECT_EQ(success, true);
    // The handler overwrites the earlier error, so this shows the outcome of the second save
    // alone.
    EXPECT_FALSE(failure);
    EXPECT_EQ(savedSetNames(), (QStringList{"boost", "Untitled Set"}));
}

TEST_F(KRFanControlSettingViewModelTest, CancelDiscardsEveryPendingEdit) {
    const auto kept = addSet("kept");
    const auto doomed = addSet("doomed");
    kept->setValueDict({{"F0Ac", 2000}});
    // This saved state is what resetChanges() has to bring back.
    store().save();

    KRFanControlSettingViewModel model(process.store);
    // Speed and name changes go to the selected set. A new model selects the last one, so without
    // this line "kept" would not be edited at all.
    model.selectFanSetAtIndex(0);
    model.updateSelectedFanSetWithSpeedPercent(1.0);
    model.changeSelectedFanSetName("renamed");
    model.removeFanSet(doomed);
    model.addNewFanSet();
    model.addNewFanCondition();
    model.resetChanges();

    EXPECT_FALSE(store().hasUnsavedChanges());
    // The lists hold pointers, so the removed set has to come back as the same object the test
    // still holds.
    EXPECT_EQ(model.fanSets(), (QList{kept, doomed}));
    EXPECT_EQ(model.fanSetsBinding().value(), model.fanSets());
    EXPECT_TRUE(model.fanConditions().isEmpty());
    // The reset does not restore the selection of index 0 but selects the last set, as a new model
    // does.
    EXPECT_EQ(model.selectedFanSet(), doomed);
    EXPECT_EQ(kept->name(), "kept");
    EXPECT_EQ(kept->valueDict(), (QVariantMap{{"F0Ac", 2000}}));
    // A later save has nothing of the cancelled edits to write.
    model.saveChangesWithCompletionHandler([](bool, const std::optional<KRError>&) {});
    EXPECT_EQ(savedSetNames(), (QStringList{"kept", "doomed"}));
}

TEST_F(KRFanControlSettingViewModelTest, RenameGoesToTheEditedRowAndSurvivesARefresh) {
    const auto first = addSet("first");
    const auto second = addSet("second");
    store().save();
    KRFanControlSettingViewModel model(process.store);
    model.selectFanSetAtIndex(0);
    // The first set is selected while the second is renamed, so a rename that went to the
    // selection instead of the given set would fail.
    model.changeFanSetName(second, "edited");
    EXPECT_EQ(first->name(), "first");
    EXPECT_EQ(second->name(), "edited");

    // The helper saves a sample meanwhile, and this process takes in what it wrote.
    const auto helper = otherProcess();
    store().getSensorByKey("TC0P", helper)->setValue(55);
    ASSERT_TRUE(helper->save());
    // The new name is still unsaved here. The refresh has to take in the helper's 55 and keep the
    // pending change at the same time.
    store().coreDataStack()->viewContext()->refreshAllObjects();
    EXPECT_EQ(second->name(), "edited");
    EXPECT_EQ(store().getSensorByKey("TC0P")->value(), 55);
}

TEST_F(KRFanControlSettingViewModelTest, SelectionsIgnoreIndexesOutsideTheLists) {
    addSet("one");
    addSet("two");
    KRFanControlSettingViewModel model(process.store);
    const auto fanSet = model.selectedFanSet();
    const auto fan = model.selectedFan();
    EXPECT_EQ(fanSet->name(), "two");
    EXPECT_EQ(fan->key(), "F0Ac");
    int redraws = 0;
    model.fanSensorsBinding().bind([&](const auto&) { ++redraws; });
    // With two sets and two fans these are one before the start, one past the end and far outside.
    // The condition list is empty, so no index is valid there.
    for (const qint32 index : {-1, 2, 1000}) {
        model.selectFanSetAtIndex(index);
        model.selectFanSensorAtIndex(index);
        model.selectFanConditionAtIndex(index);
    }
    EXPECT_EQ(model.selectedFanSet(), fanSet);
    EXPECT_EQ(model.selectedFan(), fan);
    EXPECT_EQ(redraws, 0);
    model.selectFanSensorAtIndex(1);
    model.selectFanSetAtIndex(0);
    EXPECT_EQ(model.selectedFan()->key(), "F1Ac");
    EXPECT_EQ(model.selectedFanSet()->name(), "one");
    // The two valid selections together notify the listener once.
    EXPECT_EQ(redraws, 1);

    // Without the link a speed goes to the selected fan alone.
    model.setManualLinkEnabled(false);
    EXPECT_FALSE(store().manualLinkEnabled());
    model.updateSelectedFanSetWithSpeedPercent(0.5);
    // Half of the range from 1200 to 6000 is 1200 + 0.5 * 4800 = 3600. The set was created without
    // speeds, so an entry for F0Ac would mean that the link was still applied.
    EXPECT_EQ(model.selectedFanSet()->valueDict(), (QVariantMap{{"F1Ac", 3600}}));
    EXPECT_EQ(redraws, 2);
}

} // namespace
