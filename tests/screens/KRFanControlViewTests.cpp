/*
 * Drives a fan control panel without its real owner: the fixture feeds it fans, sets and a mode,
 * and a recording delegate notes what the panel reports back. State goes in through show, which
 * ends in updateUI; user actions are imitated on the panel's own widgets and read back from the
 * recorder. Sets A and B are built over the same fans but hold different speeds, and the expected
 * numbers rest on a fan range of 1200 to 6000. A speed reaches the delegate as a fraction of that
 * range, so 3600 arrives as 0.5.
 */
#include "app/screens/KRFanControlCellView.h"
#include "app/screens/KRFanControlView.h"
#include "app/screens/KRFanSetDetailCellView.h"
#include "tests/screens/KRFanTestSupport.h"

#include <QtWidgets/QAbstractButton>
#include <gtest/gtest.h>

#include <optional>

namespace {

// One reported speed. The fraction runs from 0 at the fan's minimum to 1 at its maximum, although
// the callback's name speaks of percent: 4800 on a 1200 to 6000 fan is 3600 / 4800 = 0.75.
struct SpeedChange {
    double fraction;
    std::shared_ptr<KRSensorEntity> fan;
};

// Keeps calls in arrival order, so the tests can check both how often the panel reported something
// and what it said.
class Recorder : public KRFanControlViewDelegate {
public:
    void fanControlViewEditFanRulesButtonTapped(QObject*) override { ++editTaps; }
    // The checked state is read during the call, so the entry is the state after the click has
    // toggled the button.
    void fanControlViewManualUtilLinkButtonTapped(QAbstractButton* button) override {
        links.push_back(button->isChecked());
    }
    // The item is taken from the pop-up itself, so the current index must already be set when the
    // panel makes this call.
    void fanControlViewModeButtonTapped(QComboBox* popUp) override {
        modeItems.push_back(popUp->currentIndex());
    }
    void fanControlViewDidChangeFanSpeedWithPercent(
        double fraction, const std::shared_ptr<KRSensorEntity>& fan) override {
        speeds.push_back({fraction, fan});
    }

    int editTaps = 0;
    std::vector<bool> links;
    std::vector<int> modeItems;
    std::vector<SpeedChange> speeds;
};

class KRFanControlViewTest : public testing::Test {
protected:
    // A failed assertion here ends SetUp and GoogleTest skips the test body, so no test runs with
    // a null panel.
    void SetUp() override {
        ASSERT_TRUE(process.bus.isValid());
        // F1Ac gets 9000 in set A, above the fan's maximum, and no speed at all in set B. The
        // speed row cases depend on both, so changing these values changes their expected texts.
        setA = process.addSet("A", {{"F0Ac", 2400}, {"F1Ac", 9000}});
        setB = process.addSet("B", {{"F0Ac", 3600}});
        panel = KRTwoPhase::make<KRFanControlView>();
        panel->resize(280, 188);
        panel->setDelegate(recorder);
    }

    // The panel as the owner hands it the store's state.
    void show(unsigned mode, const std::shared_ptr<KRFanSetEntity>& manual, int fanCount = 2) {
        store().setManualFanSetId(manual ? manual->identifier() : QString());
        panel->setFanSensors({process.fans.begin(), process.fans.begin() + fanCount});
        panel->setFanSets({setA, setB});
        panel->setManualFanSet(manual);
        panel->setControlMode(mode);
        panel->setManualLinkEnabled(false);
        panel->updateUI();
    }

    // Meant for manual mode, where the rows are of this type; in the system and auto modes the
    // tests ask for KRFanControlCellView instead. Callers assert the pointer before using it.
    KRFanSetDetailCellView* speedRow(int row) {
        return panel->fanControlTableView()->cellForRow<KRFanSetDetailCellView>(row);
    }

    KRSensorDataStore& store() { return *process.store; }

    // Members are destroyed in reverse order, so with process declared first the panel goes before
    // the fans and the store it was given.
    KRFanTestStore process;
    std::shared_ptr<KRFanSetEntity> setA;
    std::shared_ptr<KRFanSetEntity> setB;
    std::unique_ptr<KRFanControlView> panel;
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
};

TEST_F(KRFanControlViewTest, PopUpListsTheModesAndShowsTheStoredOne) {
    struct Case {
        unsigned mode;
        bool manualIsB;
        int item;
    };
    // Item numbers count the separators: System 0, separator 1, A 2, B 3, separator 4, Auto Boost
    // 5. Set B at list position 1 is therefore item 1 + 2 = 3.
    const Case cases[] = {
        {KRSensorDataStore::FanControlManual, true, 3},
        {KRSensorDataStore::FanControlAuto, true, 5},
        {KRSensorDataStore::FanControlSystem, true, 0},
        // Manual mode without a manual set shows the system.
        {KRSensorDataStore::FanControlManual, false, 0},
    };
    for (const Case& c : cases) {
        show(c.mode, c.manualIsB ? setB : nullptr);
        EXPECT_EQ(panel->fanControlModeButton()->currentIndex(), c.item) << c.mode;
    }
    QComboBox* popUp = panel->fanControlModeButton();
    ASSERT_EQ(popUp->count(), 6);
    EXPECT_EQ(popUp->itemText(0), QStringLiteral("System"));
    EXPECT_EQ(popUp->itemText(2), QStringLiteral("A"));
    EXPECT_EQ(popUp->itemText(3), QStringLiteral("B"));
    EXPECT_EQ(popUp->itemText(5), QStringLiteral("Auto Boost"));
    // Qt's combo box marks a separator with this text in the accessible description role, so the
    // check needs no knowledge of how the panel inserted it.
    for (int separator : {1, 4}) {
        EXPECT_EQ(popUp->itemData(separator, Qt::AccessibleDescriptionRole).toString(),
                  QStringLiteral("separator"));
    }
    struct Choice {
        int item;
        bool chosen;
        unsigned mode;
        std::shared_ptr<KRFanSetEntity> fanSet;
    };
    // The reverse mapping, from item to mode and set. Separators 1 and 4 and item 6, one past the
    // end, give no choice; for those the mode and set in the table are placeholders that are not
    // compared.
    for (const Choice& c :
         {Choice{0, true, KRSensorDataStore::FanControlSystem, nullptr},
          Choice{1, false, 0, nullptr}, Choice{3, true, KRSensorDataStore::FanControlManual, setB},
          Choice{4, false, 0, nullptr}, Choice{5, true, KRSensorDataStore::FanControlAuto, nullptr},
          Choice{6, false, 0, nullptr}}) {
        const auto choice = KRFanControlView::modeChoiceForItem(*popUp, c.item);
        ASSERT_EQ(choice.has_value(), c.chosen) << c.item;
        if (choice) {
            EXPECT_EQ(choice->mode, c.mode) << c.item;
            EXPECT_EQ(choice->fanSet, c.fanSet) << c.item;
        }
    }
}

TEST_F(KRFanControlViewTest, ModePopUpTellsTheDelegateOnlyOfTheUsersChoice) {
    // Going from System to Auto moves the pop-up's current item from code, which must not be
    // reported: otherwise a refresh would come back to the owner as a mode change.
    show(KRSensorDataStore::FanControlSystem, setA);
    show(KRSensorDataStore::FanControlAuto, setA);
    EXPECT_TRUE(recorder->modeItems.empty());
    QComboBox* popUp = panel->fanControlModeButton();
    // setCurrentIndex does not emit activated, so the signal is sent by hand to stand for the
    // user. The index has to be set first because the recorder reads it from the pop-up.
    popUp->setCurrentIndex(2);
    emit popUp->activated(2);
    EXPECT_EQ(recorder->modeItems, std::vector<int>{2});
}

TEST_F(KRFanControlViewTest, RowsAndManualControlsFollowTheMode) {
    show(KRSensorDataStore::FanControlManual, setA);
    EXPECT_FALSE(panel->fanManualUtilBox()->isHidden());
    EXPECT_FALSE(panel->fanManualUtilLinkButton()->isHidden());
    ASSERT_TRUE(speedRow(0));
    ASSERT_TRUE(speedRow(1));
    // The table is as tall as its rows, here two, so the height follows the number of fans.
    EXPECT_EQ(panel->fanControlTableView()->height(), 2 * KRFanControlView::kRowHeight);

    struct Case {
        unsigned mode;
        QString text;
    };
    for (const Case& c : {Case{KRSensorDataStore::FanControlSystem, "System"},
                          Case{KRSensorDataStore::FanControlAuto, "Auto Boost"}}) {
        show(c.mode, setA);
        EXPECT_TRUE(panel->fanManualUtilBox()->isHidden());
        // The same table switches its row type with the mode, so the row is looked up again after
        // each show.
        auto* row = panel->fanControlTableView()->cellForRow<KRFanControlCellView>(1);
        ASSERT_TRUE(row) << c.mode;
        EXPECT_EQ(row->nameTextField()->text(), QStringLiteral("F1Ac name"));
        EXPECT_EQ(row->modeTextField()->text(), c.text);
    }
    EXPECT_EQ(KRFanControlCellView::modeText(KRSensorDataStore::FanControlManual, setB.get()),
              QStringLiteral("B"));
    // Manual mode without a set has no name to show and gets dashes, whereas the mode pop-up falls
    // back to System in that state.
    EXPECT_EQ(KRFanControlCellView::modeText(KRSensorDataStore::FanControlManual, nullptr),
              QStringLiteral("--"));

    // One fan has nothing to link.
    show(KRSensorDataStore::FanControlManual, setA, 1);
    EXPECT_TRUE(panel->fanManualUtilLinkButton()->isHidden());
    EXPECT_EQ(panel->fanControlTableView()->numberOfRows(), 1);
}

TEST_F(KRFanControlViewTest, SpeedRowsShowTheSetsSpeedWithinTheFansLimits) {
    struct Case {
        std::shared_ptr<KRFanSetEntity> set;
        int row;
        QString text;
        int slider;
    };
    // The percentage is the share of the range, not of the maximum: (2400 - 1200) / (6000 - 1200)
    // = 25%. Speeds outside the range are clamped, so 9000 shows as 6000, and a missing speed or a
    // null set shows the minimum.
    const Case cases[] = {
        {setA, 0, "2400 (25%)", 2400},
        // Above the maximum, and a fan the set has no speed for.
        {setA, 1, "6000 (100%)", 6000},
        {setB, 1, "1200 (0%)", 1200},
        {nullptr, 0, "1200 (0%)", 1200},
    };
    for (const Case& c : cases) {
        show(KRSensorDataStore::FanControlManual, c.set);
        KRFanSetDetailCellView* row = speedRow(c.row);
        ASSERT_TRUE(row);
        EXPECT_EQ(row->speedTextField()->text(), c.text);
        EXPECT_EQ(row->speedSlider()->value(), c.slider);
        EXPECT_EQ(row->speedSlider()->minimum(), 1200);
        EXPECT_EQ(row->speedSlider()->maximum(), 6000);
    }
}

TEST_F(KRFanControlViewTest, ASliderSendsOnceOnReleaseAndOnPageSteps) {
    show(KRSensorDataStore::FanControlManual, setA);
    KRFanSetDetailCellView* row = speedRow(1);
    ASSERT_TRUE(row);
    QSlider* slider = row->speedSlider();

    // A drag only redraws the row.
    slider->setSliderDown(true);
    for (int position : {2000, 3000, 3600}) {
        slider->setSliderPosition(position);
    }
    EXPECT_TRUE(recorder->speeds.empty());
    EXPECT_EQ(row->speedTextField()->text(), QStringLiteral("3600 (50%)"));
    slider->setSliderDown(false);
    ASSERT_EQ(recorder->speeds.size(), 1u);
    EXPECT_DOUBLE_EQ(recorder->speeds[0].fraction, 0.5);
    EXPECT_EQ(recorder->speeds[0].fan, process.fans[1]);
    // Using a row's slider also makes its fan the selected one, though no row was clicked.
    EXPECT_EQ(panel->selectedFan(), process.fans[1]);

    // A click beside the knob, then keys, which move it without a release.
    slider->triggerAction(QAbstractSlider::SliderPageStepAdd);
    // A page step is reported at once, since no release will follow. The expected fraction uses
    // the slider's own page step and so holds for other step sizes that stay below the maximum.
    ASSERT_EQ(recorder->speeds.size(), 2u);
    EXPECT_DOUBLE_EQ(recorder->speeds[1].fraction,
                     (3600.0 + slider->pageStep() - 1200) / (6000 - 1200));
    slider->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    // A single step moves the knob but adds no report.
    EXPECT_EQ(recorder->speeds.size(), 2u);
}

TEST_F(KRFanControlViewTest, ATypedSpeedIsSentWhenEditingEnds) {
    show(KRSensorDataStore::FanControlManual, setA);
    KRFanSetDetailCellView* row = speedRow(0);
    ASSERT_TRUE(row);
    KRTextField* field = row->speedTextField();
    // Starting to edit swaps the display text "2400 (25%)" for the bare number, which is what the
    // user then types over.
    row->textFieldDidBecomeFirstResponder(field);
    EXPECT_EQ(field->text(), QStringLiteral("2400"));
    // Editing that ends without a change sends nothing.
    krPressReturn(field);
    EXPECT_TRUE(recorder->speeds.empty());

    field->selectAll();
    krTypeKeys(field, "4800");
    krPressReturn(field);
    ASSERT_EQ(recorder->speeds.size(), 1u);
    EXPECT_DOUBLE_EQ(recorder->speeds[0].fraction, 0.75);
    EXPECT_EQ(recorder->speeds[0].fan, process.fans[0]);

    struct Case {
        QString text;
        qint32 speed;
    };
    // The leading number counts and its decimals are cut off, so "2599.9" gives 2599. Text without
    // a number ends at the minimum, as does -5, and a number too large for 32 bits ends at the
    // maximum rather than wrapping round.
    for (const Case& c : {Case{"abc", 1200}, Case{"", 1200}, Case{" 2500 rpm", 2500},
                          Case{"2599.9", 2599}, Case{"99999999999999", 6000}, Case{"-5", 1200}}) {
        EXPECT_EQ(KRFanSetDetailCellView::typedSpeed(c.text, *process.fans[0]), c.speed)
            << c.text.toStdString();
    }
}

TEST_F(KRFanControlViewTest, QuickButtonsLinkAndEditTellTheDelegate) {
    show(KRSensorDataStore::FanControlManual, setA);
    // No row has been chosen yet, so the quick speed goes to the first fan. Button 1 stands for
    // half the range and button 3 for the whole of it.
    panel->fanManualUtilBox()->speedButton(1)->click();
    ASSERT_EQ(recorder->speeds.size(), 1u);
    EXPECT_DOUBLE_EQ(recorder->speeds[0].fraction, 0.5);
    EXPECT_EQ(recorder->speeds[0].fan, process.fans[0]);

    // The row the user chooses picks the fan of the next quick speed.
    panel->fanControlTableView()->setSelectedRow(1);
    emit panel->fanControlTableView()->action();
    panel->fanManualUtilBox()->speedButton(3)->click();
    ASSERT_EQ(recorder->speeds.size(), 2u);
    EXPECT_DOUBLE_EQ(recorder->speeds[1].fraction, 1.0);
    EXPECT_EQ(recorder->speeds[1].fan, process.fans[1]);

    // show turned the link off, so one click reports true.
    panel->fanManualUtilLinkButton()->click();
    EXPECT_EQ(recorder->links, std::vector<bool>{true});
    panel->fanControlEditButton()->click();
    EXPECT_EQ(recorder->editTaps, 1);
}

} // namespace
