/*
 * Exercises the fan rules editor as a whole: each test fills a store with sets and conditions,
 * most then open the editor on it and work its widgets, and the results are read from the
 * entities, the store and the form. The entities are shared with the store, so an edit shows on
 * the test's own pointers without a reload. Edits reach them before Save is clicked; Save settles
 * them and Cancel takes them back, apart from two switches. Rows are looked up again after a
 * removal, because the row numbers shift.
 */
#include "app/screens/KRFanConditionCellView.h"
#include "app/screens/KRFanControlSettingViewController.h"
#include "app/screens/KRFanControlSettingViewModel.h"
#include "app/screens/KRFanSetCellView.h"
#include "app/screens/KRFanSetDetailCellView.h"
#include "platform/ui/KRNibRegistry.h"
#include "tests/screens/KRFanTestSupport.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// Both sets have a speed for both fans, so a changed value can be told from the untouched one
// beside it. The editor is a local of each test and is destroyed before these members, the store
// included.
class KRFanRulesEditorTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(process.bus.isValid());
        setA = process.addSet("A", {{"F0Ac", 2400}, {"F1Ac", 2400}});
        setB = process.addSet("B", {{"F0Ac", 3600}, {"F1Ac", 3600}});
    }

    // The result is null if the registry's widget is not this controller, so callers assert it
    // before use. The preferred mode is set before show, and the attribute lets Qt go through
    // showing and layout without putting a window on the screen. Tests add the sets and conditions
    // they expect to see before calling this.
    std::unique_ptr<KRFanControlSettingViewController> openEditor(unsigned preferredMode = 0) {
        auto widget = KRNibRegistry::shared().instantiateController(
            KRFanControlSettingViewController::storyboardName,
            KRFanControlSettingViewController::storyboardIdentifier);
        std::unique_ptr<KRFanControlSettingViewController> editor(
            qobject_cast<KRFanControlSettingViewController*>(widget.release()));
        if (editor) {
            editor->setPreferredMode(preferredMode);
            editor->resize(740, 640);
            editor->setAttribute(Qt::WA_DontShowOnScreen);
            editor->show();
        }
        return editor;
    }

    // A click of the user on a row.
    static void chooseRow(KRCellTableView* table, int row) {
        table->setSelectedRow(row);
        emit table->action();
    }

    // activated is Qt's signal for a user's choice and setCurrentIndex does not send it, so both
    // calls are needed, with the index first for handlers that read it from the pop-up.
    static void choose(QComboBox* popUp, int item) {
        popUp->setCurrentIndex(item);
        emit popUp->activated(item);
    }

    KRSensorDataStore& store() { return *process.store; }

    KRFanTestStore process;
    std::shared_ptr<KRFanSetEntity> setA;
    std::shared_ptr<KRFanSetEntity> setB;
};

TEST_F(KRFanRulesEditorTest, RemoveButtonsFollowTheCountsAndTheStoredMode) {
    struct SetCase {
        qint64 count;
        unsigned mode;
        bool manual;
        bool enabled;
    };
    // A lone set cannot be removed, and in mode 1 neither can the manual set, even with another
    // one left. In modes 0 and 2 being the manual set is no obstacle.
    for (const SetCase& c :
         {SetCase{1, 0, false, false}, SetCase{2, 1, true, false}, SetCase{2, 1, false, true},
          SetCase{2, 0, true, true}, SetCase{2, 2, true, true}}) {
        EXPECT_EQ(KRFanSetCellView::canRemove(c.count, c.mode, c.manual), c.enabled)
            << c.count << " sets, mode " << c.mode << ", manual " << c.manual;
    }
    struct ConditionCase {
        qint64 count;
        unsigned mode;
        bool enabled;
    };
    // The last condition is protected in mode 2 and removable in mode 1. A count of zero also
    // gives false, so the rule is not a plain comparison with one.
    for (const ConditionCase& c : {ConditionCase{1, 2, false}, ConditionCase{1, 1, true},
                                   ConditionCase{2, 2, true}, ConditionCase{0, 2, false}}) {
        EXPECT_EQ(KRFanConditionCellView::canRemove(c.count, c.mode), c.enabled)
            << c.count << " conditions, mode " << c.mode;
    }

    // The rows as the editor configures them: the stored mode counts, not the preferred one.
    store().setFanControlMode(KRSensorDataStore::FanControlManual);
    // B becomes the manual set, so its row is the blocked one while A, which the condition uses,
    // can go.
    store().setManualFanSetId(setB->identifier());
    process.addCondition(setA);
    const auto editor = openEditor(KRSensorDataStore::FanControlAuto);
    ASSERT_TRUE(editor);
    auto* rowA = editor->fanSetsTableView()->cellForRow<KRFanSetCellView>(0);
    auto* rowB = editor->fanSetsTableView()->cellForRow<KRFanSetCellView>(1);
    auto* condition = editor->autoBoostConditionsTableView()->cellForRow<KRFanConditionCellView>(0);
    ASSERT_TRUE(rowA && rowB && condition);
    EXPECT_TRUE(rowA->removeButton()->isEnabled());
    EXPECT_FALSE(rowB->removeButton()->isEnabled());
    // This is the lone condition, removable because the stored mode is manual although the editor
    // was opened with Auto preferred.
    EXPECT_TRUE(condition->removeButton()->isEnabled());
    EXPECT_EQ(condition->nameTextField()->text(), QStringLiteral("Condition 1"));

    rowA->removeButton()->click();
    // B has moved up to row 0 and is now the last set as well as the manual one. The row is
    // fetched anew, as the earlier pointers belong to the table before the removal.
    ASSERT_EQ(editor->fanSetsTableView()->numberOfRows(), 1);
    EXPECT_FALSE(
        editor->fanSetsTableView()->cellForRow<KRFanSetCellView>(0)->removeButton()->isEnabled());
    // The condition moved to the remaining set.
    EXPECT_EQ(editor->autoBoostFanSetPopUpButton()->currentText(), QStringLiteral("B"));
}

TEST_F(KRFanRulesEditorTest, TheFormShowsAndEditsTheSelectedCondition) {
    // The two conditions differ in sensor, battery state, fan set and display flag, so a form
    // still showing the other one would be noticed.
    auto any = process.addCondition(setA);
    any->setSensorKey(KRFanConditionEntity::kAnySensorKey);
    auto second = process.addCondition(setB);
    second->setSensorKey(QStringLiteral("TG0P"));
    second->setBatteryState(3);
    second->setExternalDisplayConnected(true);
    store().save();
    const auto editor = openEditor();
    ASSERT_TRUE(editor);
    QComboBox* sensor = editor->autoBoostSensorPopUpButton();

    // The last condition is chosen at first: temperature sensor 1 is item 3.
    EXPECT_EQ(editor->autoBoostConditionsTableView()->selectedRow(), 1);
    // Item 0 is any sensor and item 1 the separator, so a sensor's item is its list position plus
    // 2: TG0P at position 1 is item 3.
    EXPECT_EQ(sensor->currentIndex(), 3);
    EXPECT_EQ(sensor->itemText(0), QStringLiteral("Any sensor"));
    EXPECT_EQ(sensor->itemText(2), QStringLiteral("TC0P name (TC0P)"));
    EXPECT_EQ(editor->autoBoostBatteryStatePopUpButton()->currentIndex(), 3);
    EXPECT_EQ(editor->autoBoostFanSetPopUpButton()->currentIndex(), 1);
    EXPECT_EQ(editor->autoBoostExternalDisplayPopUpButton()->currentIndex(), 1);

    chooseRow(editor->autoBoostConditionsTableView(), 0);
    // The form follows the view model's selection, so the edits below land on this condition and
    // not on the one shown at first.
    EXPECT_EQ(editor->viewModel()->selectedFanCondition(), any);
    EXPECT_EQ(sensor->currentIndex(), 0);
    EXPECT_EQ(editor->autoBoostExternalDisplayPopUpButton()->currentIndex(), 0);

    // The separator changes nothing; the other items change the condition at once.
    choose(sensor, 1);
    // Picking the separator leaves the key as it was; the next choice, item 2, is the first that
    // changes it.
    EXPECT_EQ(any->sensorKey(), KRFanConditionEntity::kAnySensorKey);
    choose(sensor, 2);
    EXPECT_EQ(any->sensorKey(), QStringLiteral("TC0P"));
    choose(editor->autoBoostBatteryStatePopUpButton(), 2);
    EXPECT_EQ(any->batteryState(), 2);
    choose(editor->autoBoostFanSetPopUpButton(), 1);
    EXPECT_EQ(any->fanSet(), setB);
    choose(editor->autoBoostExternalDisplayPopUpButton(), 1);
    EXPECT_TRUE(any->externalDisplayConnected());
    // With no condition and no sensors the index is still 0, a valid item, which the emptied form
    // relies on below.
    EXPECT_EQ(KRFanControlSettingViewController::sensorItemIndex(nullptr, {}), 0);

    // Without a condition the form is there but disabled.
    for (int i = 0; i < 2; ++i) {
        // Each removal moves the remaining condition up, so row 0 is right both times, but its
        // cell has to be looked up again.
        editor->autoBoostConditionsTableView()
            ->cellForRow<KRFanConditionCellView>(0)
            ->removeButton()
            ->click();
    }
    EXPECT_FALSE(sensor->isEnabled());
    EXPECT_FALSE(editor->autoBoostThresholdValueField()->isEnabled());
    EXPECT_EQ(sensor->currentIndex(), 0);
    // The emptied form goes back to neutral values instead of keeping those of the condition just
    // removed.
    EXPECT_EQ(editor->autoBoostThresholdValueField()->text(), QStringLiteral("0 °C"));
}

TEST_F(KRFanRulesEditorTest, AThresholdKeepsItsFractionAndShowsWholeDegrees) {
    auto condition = process.addCondition(setA, 70);
    const auto editor = openEditor();
    ASSERT_TRUE(editor);
    KRTextField* field = editor->autoBoostThresholdValueField();
    EXPECT_EQ(field->text(), QStringLiteral("70 °C"));

    editor->textFieldDidBecomeFirstResponder(field);
    // The unit is dropped while editing and comes back when editing ends.
    EXPECT_EQ(field->text(), QStringLiteral("70"));
    field->selectAll();
    krTypeKeys(field, "85.7");
    krPressReturn(field);
    EXPECT_DOUBLE_EQ(condition->threshold(), 85.7);
    // The display cuts the fraction off rather than rounding: 85.7 is stored and 85 is shown.
    EXPECT_EQ(field->text(), QStringLiteral("85 °C"));

    // Showing the whole degrees for editing and leaving them as they are keeps the fraction.
    editor->textFieldDidBecomeFirstResponder(field);
    krPressReturn(field);
    EXPECT_DOUBLE_EQ(condition->threshold(), 85.7);

    // Values that are not finite or do not fit a 32-bit integer are refused: -3000000000 lies
    // below -2147483648, and 1e999 is too large even for a double. A refused entry keeps the old
    // threshold with its fraction, and the field returns to the old text.
    for (const char* rejected : {"inf", "-Infinity", "nan", "1e12", "-3000000000", "1e999"}) {
        editor->textFieldDidBecomeFirstResponder(field);
        field->selectAll();
        krTypeKeys(field, QString::fromLatin1(rejected));
        krPressReturn(field);
        EXPECT_DOUBLE_EQ(condition->threshold(), 85.7) << rejected;
        EXPECT_EQ(field->text(), QStringLiteral("85 °C")) << rejected;
    }
    EXPECT_EQ(KRFanControlSettingViewController::typedThreshold(" 92.5 °C"), 92.5);
    // Text without a number gives 0 here, whereas infinities and oversized numbers are refused
    // when typed into the field.
    EXPECT_EQ(KRFanControlSettingViewController::typedThreshold("hot"), 0.0);

    // Save while still typing stores the typed value first.
    editor->textFieldDidBecomeFirstResponder(field);
    field->selectAll();
    krTypeKeys(field, "90.5");
    // No Return is pressed, so the click itself has to end the editing.
    editor->saveButton()->click();
    EXPECT_DOUBLE_EQ(condition->threshold(), 90.5);
    // The typed value must go in before the store is saved. Taken over afterwards, it would reach
    // the condition but leave the store with unsaved changes.
    EXPECT_FALSE(store().hasUnsavedChanges());
}

TEST_F(KRFanRulesEditorTest, ARenamedRowRenamesItsOwnSet) {
    process.addCondition(setB);
    const auto editor = openEditor();
    ASSERT_TRUE(editor);
    // The only condition uses B, so the editor opens with B selected. The rename in row 0 must
    // therefore go by the row's own set, not by the selection.
    ASSERT_EQ(editor->viewModel()->selectedFanSet(), setB);
    QLineEdit* nameA = editor->fanSetsTableView()->cellForRow<KRFanSetCellView>(0)->nameTextField();
    nameA->selectAll();
    krTypeKeys(nameA, "Night");
    krPressReturn(nameA);
    EXPECT_EQ(setA->name(), QStringLiteral("Night"));
    EXPECT_EQ(setB->name(), QStringLiteral("B"));
    // The fan set pop-up of the condition form lists the same names and has to be refreshed by the
    // rename too.
    EXPECT_EQ(editor->autoBoostFanSetPopUpButton()->itemText(0), QStringLiteral("Night"));
}

TEST_F(KRFanRulesEditorTest, WhatIsBeingTypedIsKeptWhenARemoveButtonIsClicked) {
    const auto setC = process.addSet("C");
    const auto first = process.addCondition(setA, 70);
    const auto last = process.addCondition(setB, 75);
    const auto editor = openEditor();
    ASSERT_TRUE(editor);
    // The typed threshold belongs to the selected last condition, while the button clicked next
    // removes the one in row 0. The value must be stored for the right condition before the rows
    // shift.
    ASSERT_EQ(editor->viewModel()->selectedFanCondition(), last);

    // The remove buttons take no focus, so nothing ends the typing but the click itself.
    KRTextField* threshold = editor->autoBoostThresholdValueField();
    editor->textFieldDidBecomeFirstResponder(threshold);
    threshold->selectAll();
    krTypeKeys(threshold, "88");
    editor->autoBoostConditionsTableView()
        ->cellForRow<KRFanConditionCellView>(0)
        ->removeButton()
        ->click();
    EXPECT_EQ(store().allFanConditions(), QList{last});
    // The survivor has the typed 88 instead of its initial 75, and the form still shows it after
    // the table has changed.
    EXPECT_DOUBLE_EQ(last->threshold(), 88);
    EXPECT_EQ(threshold->text(), QStringLiteral("88 °C"));

    QLineEdit* nameA = editor->fanSetsTableView()->cellForRow<KRFanSetCellView>(0)->nameTextField();
    nameA->selectAll();
    krTypeKeys(nameA, "Night");
    auto* rowC = editor->fanSetsTableView()->cellForRow<KRFanSetCellView>(2);
    // Confirms that row 2 is C before the click: the name being typed is in another row than the
    // set to be removed.
    ASSERT_EQ(rowC->fanSet(), setC);
    rowC->removeButton()->click();
    EXPECT_EQ(editor->viewModel()->fanSets(), (QList{setA, setB}));
    EXPECT_EQ(setA->name(), QStringLiteral("Night"));
    EXPECT_EQ(editor->fanSetsTableView()->cellForRow<KRFanSetCellView>(0)->nameTextField()->text(),
              QStringLiteral("Night"));

    // So are the add buttons'.
    nameA = editor->fanSetsTableView()->cellForRow<KRFanSetCellView>(0)->nameTextField();
    nameA->selectAll();
    krTypeKeys(nameA, "Day");
    // Without focus the add button leaves the keyboard focus where it is, so the name can be kept
    // by the click handling alone and not by a focus change.
    editor->addFanSetButton()->setFocusPolicy(Qt::NoFocus);
    editor->addFanSetButton()->click();
    EXPECT_EQ(setA->name(), QStringLiteral("Day"));
}

TEST_F(KRFanRulesEditorTest, SpeedsEditTheChosenSetAndCancelDiscardsAllButTheTwoSwitches) {
    const auto editor = openEditor();
    ASSERT_TRUE(editor);
    // A set without speeds gives an empty map and a missing key reads as 0, so a lost value fails
    // the comparison instead of crashing the test.
    const auto speeds = [](const std::shared_ptr<KRFanSetEntity>& set) {
        return set->valueDict().value_or(QVariantMap());
    };
    // The link is on by default: unlinked, a speed is for the chosen fan alone.
    editor->fanManualUtilLinkButton()->click();
    EXPECT_FALSE(store().manualLinkEnabled());
    // Two selections decide where a speed goes: the set row picks the set, and the fan row picks
    // the fan in it.
    chooseRow(editor->fanSetsTableView(), 0);
    chooseRow(editor->fanControlTableView(), 1);
    editor->fanManualUtilBox()->speedButton(3)->click();
    EXPECT_EQ(speeds(setA).value("F1Ac").toInt(), 6000);
    // Unlinked, button 3 raises the chosen F1Ac to its maximum of 6000 and leaves F0Ac at 2400.
    EXPECT_EQ(speeds(setA).value("F0Ac").toInt(), 2400);
    auto* row = editor->fanControlTableView()->cellForRow<KRFanSetDetailCellView>(1);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->speedTextField()->text(), QStringLiteral("6000 (100%)"));

    editor->fanManualUtilLinkButton()->click();
    EXPECT_TRUE(store().manualLinkEnabled());
    // The chosen row is still the second fan, but with the link on half speed goes to both: 1200 +
    // 0.5 * 4800 = 3600.
    editor->fanManualUtilBox()->speedButton(1)->click();
    EXPECT_EQ(speeds(setA).value("F0Ac").toInt(), 3600);
    EXPECT_EQ(speeds(setA).value("F1Ac").toInt(), 3600);
    editor->autoBoostNotiSwitch()->click();
    EXPECT_TRUE(store().autoBoostNotificationEnabled());
    editor->addFanSetButton()->click();
    EXPECT_EQ(store().allFanSets().size(), 3);

    editor->cancelButton()->click();
    // Cancel drops the added set and returns setA's speeds to 2400, visible through the pointer
    // held since SetUp.
    EXPECT_EQ(store().allFanSets().size(), 2);
    EXPECT_EQ(speeds(setA).value("F1Ac").toInt(), 2400);
    EXPECT_FALSE(store().hasUnsavedChanges());
    // Both switches were changed in this same session and stay on, so they are not part of what
    // Cancel rolls back, and they do not count as unsaved changes either.
    EXPECT_TRUE(store().manualLinkEnabled());
    EXPECT_TRUE(store().autoBoostNotificationEnabled());
}

} // namespace
