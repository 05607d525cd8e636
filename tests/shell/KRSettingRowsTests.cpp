/*
 * Checks the rows of the settings panes: a pop-up, a segmented control, a switch and two kinds of
 * button. They share one contract, which is that values set by code change the control silently,
 * while a user's action calls the completion. The tests therefore first set values and expect no
 * call, then act on the inner control and expect exactly one.
 */
#include "app/shell/KRButtonSettingItemView.h"
#include "app/shell/KRDisclosureSettingItemView.h"
#include "app/shell/KRPopUpSettingItemView.h"
#include "app/shell/KRSegmentedSettingItemView.h"
#include "app/shell/KRSwitchSettingItemView.h"

#include <QtWidgets/QToolButton>
#include <gtest/gtest.h>

namespace {

const QStringList kValues{"Fast", "Medium", "Slow"};

} // namespace

TEST(KRSettingRows, PopUpKeepsItsSelectionForIndexesWithoutAnItem) {
    auto row = KRTwoPhase::make<KRPopUpSettingItemView>();
    QList<qint64> completions;
    row->setCompletion([&completions](qint64 index) { completions.append(index); });
    row->setTitle("Update");
    row->setValues(kValues);
    EXPECT_EQ(row->titleField()->text(), QStringLiteral("Update"));
    EXPECT_EQ(row->valuePopUpButton()->count(), 3);
    row->setSelectedIndex(1);
    // With three items, 3 is the first index past the end. The row remembers the index it was
    // given, but the control stays on the last valid item, here 1.
    for (qint64 index : {qint64(3), qint64(-1), qint64(100)}) {
        row->setSelectedIndex(index);
        EXPECT_EQ(row->selectedIndex(), index);
        EXPECT_EQ(row->valuePopUpButton()->currentIndex(), 1) << index;
    }
    row->setValues({"One", "Two"});
    // New values replace the old ones; appending would give 5.
    EXPECT_EQ(row->valuePopUpButton()->count(), 2);
    EXPECT_TRUE(completions.isEmpty());
    // QComboBox emits activated() for a choice by the user and not for setCurrentIndex(), so
    // emitting it by hand plays the user's part.
    emit row->valuePopUpButton()->activated(1);
    EXPECT_EQ(completions, QList<qint64>{1});
}

TEST(KRSettingRows, SegmentedRowGrowsForExtraValuesAndIgnoresOutOfRangeIndexes) {
    auto row = KRTwoPhase::make<KRSegmentedSettingItemView>();
    QList<qint64> completions;
    row->setCompletion([&completions](qint64 index) { completions.append(index); });
    KRSegmentedControl* control = row->valueSegmentedControl();
    control->setWidth(44, 0);
    row->setValues(kValues);
    EXPECT_EQ(control->width(0), 44) << "a segment width of 0 keeps the nib's widths";
    row->setSelectedIndex(2);
    for (qint64 index : {qint64(3), qint64(-1)}) {
        row->setSelectedIndex(index);
        EXPECT_EQ(row->selectedIndex(), index);
        EXPECT_EQ(control->selectedSegment(), 2);
    }

    // The width is set before the values, so that it is applied as setValues() grows the control
    // from three segments to five.
    row->setSegmentWidth(60);
    row->setValues({"1 h", "1 d", "1 w", "1 m", "1 y"});
    ASSERT_EQ(control->segmentCount(), 5);
    EXPECT_EQ(control->label(4), QStringLiteral("1 y"));
    EXPECT_EQ(control->width(4), 60);
    row->setSelectedIndex(4);
    EXPECT_EQ(control->selectedSegment(), 4);
    EXPECT_TRUE(completions.isEmpty());

    // Child buttons are found in the order they were added, so number 3 is expected to be the
    // button of segment 3.
    control->findChildren<QToolButton*>().at(3)->click();
    EXPECT_EQ(completions, QList<qint64>{3});
}

TEST(KRSettingRows, SwitchAndButtonsCallTheirCompletionOnlyForTheUser) {
    auto toggle = KRTwoPhase::make<KRSwitchSettingItemView>();
    QList<bool> states;
    toggle->setCompletion([&states](bool on) { states.append(on); });
    toggle->setValue(true);
    toggle->setValue(false);
    EXPECT_TRUE(states.isEmpty());
    // The switch was left off, so the click asks for true. The row reports that wish and keeps its
    // own value at false until the pane sets it.
    toggle->valueSwitch()->click();
    EXPECT_EQ(states, QList<bool>{true});
    EXPECT_FALSE(toggle->value()) << "the pane stores the value, not the row";

    auto button = KRTwoPhase::make<KRButtonSettingItemView>();
    auto disclosure = KRTwoPhase::make<KRDisclosureSettingItemView>();
    QList<QAbstractButton*> senders;
    button->setCompletion([&senders](QAbstractButton* sender) { senders.append(sender); });
    disclosure->setCompletion([&senders](QAbstractButton* sender) { senders.append(sender); });
    button->setButtonTitle("Check");
    EXPECT_EQ(button->valueButton()->text(), QStringLiteral("Check"));
    button->valueButton()->click();
    disclosure->disclosureButton()->click();
    // Each completion receives the inner button that was clicked, not the row around it.
    EXPECT_EQ(senders,
              (QList<QAbstractButton*>{button->valueButton(), disclosure->disclosureButton()}));
}
