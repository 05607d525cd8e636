/*
 * Drives the fan screen as a user would, through its mode pop-up, its editor sheet and its deep
 * links, and reads the outcome back from the sensor data store, the recorded alerts and the usage
 * log. The fixture fills a store with two fan sets and gives the opened screen a fake permission
 * request, so a test decides whether a choice or a link is granted. The answer arrives through the
 * main queue, which is why the queue is drained between an action and its checks. Redraws that
 * follow a notification come later still and are waited for instead.
 */
#include "app/screens/KRFanControlSettingViewController.h"
#include "app/screens/KRFanControlSettingViewModel.h"
#include "app/screens/KRFanDetailViewController.h"
#include "app/screens/KRFanSetCellView.h"
#include "core/data/KRNotificationUtils.h"
#include "core/monitoring/KRFanController.h"
#include "platform/foundation/KRMainQueue.h"
#include "platform/ui/KRNibRegistry.h"
#include "platform/ui/KRSheet.h"
#include "tests/foundation/KRTestWait.h"
#include "tests/screens/KRFanTestSupport.h"

#include <gtest/gtest.h>

namespace {

// Stands in for the SMC tool's permission helper: answers on the main queue, as it does.
struct FakePermission {
    // The closure keeps a pointer to this object, so the fake has to outlive the screen that holds
    // it. The request is counted at once, but the answer is copied at that moment and delivered
    // later: changing granted afterwards affects the next request, not one already queued.
    KRFanDetailView::PermissionRequest request() {
        return [this](KRPermissionHelper::Completion completion) {
            ++requests;
            KRMainQueue::async(
                [granted = granted, completion] { completion(granted, std::nullopt); });
        };
    }
    bool granted = true;
    int requests = 0;
};

// Members are destroyed in reverse order, so the two sets are released before the store in
// process. Screens are locals of the test bodies and are gone before the permission fake they
// point to.
class KRFanScreenTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(process.bus.isValid());
        // Set A is made before set B and gets the earlier creation time. The tests rely on that
        // order: A is pop-up item 2 and editor row 0, B is item 3 and row 1.
        setA = process.addSet("A", {{"F0Ac", 2400}});
        setB = process.addSet("B", {{"F0Ac", 3600}});
    }

    std::unique_ptr<KRFanDetailViewController> openScreen() {
        auto widget = KRNibRegistry::shared().instantiateController(
            KRFanDetailViewController::storyboardName,
            KRFanDetailViewController::storyboardIdentifier);
        // Ownership moves from the generic widget to the typed pointer. The cast gives null for a
        // widget of another class, so callers assert the screen before they use it.
        std::unique_ptr<KRFanDetailViewController> screen(
            qobject_cast<KRFanDetailViewController*>(widget.release()));
        if (screen) {
            screen->resize(960, 660);
            // Has to be set before show(), so that the screen goes through showing and layout
            // without a window appearing.
            screen->setAttribute(Qt::WA_DontShowOnScreen);
            screen->show();
            screen->fanDetailView()->setPermissionRequest(permission.request());
        }
        return screen;
    }

    // The user's choice of a pop-up item, answered once the permission is.
    static void choose(KRFanDetailViewController& screen, int item) {
        QComboBox* popUp = screen.fanDetailView()->fanControlView()->fanControlModeButton();
        popUp->setCurrentIndex(item);
        // QComboBox emits activated only when the user picks an item, not for setCurrentIndex, so
        // the signal is sent by hand after the index is in place. The drain then runs the queued
        // permission answer, and the caller sees the finished result.
        emit popUp->activated(item);
        KRMainQueue::drain();
    }

    // Null means either that no sheet is open or that the open one is not the fan editor.
    static KRFanControlSettingViewController* editorOf(KRFanDetailViewController& screen) {
        return qobject_cast<KRFanControlSettingViewController*>(KRSheet::presentedSheet(screen));
    }

    static int popUpItem(KRFanDetailViewController& screen) {
        return screen.fanDetailView()->fanControlView()->fanControlModeButton()->currentIndex();
    }

    KRSensorDataStore& store() { return *process.store; }

    KRFanTestStore process;
    FakePermission permission;
    std::shared_ptr<KRFanSetEntity> setA;
    std::shared_ptr<KRFanSetEntity> setB;
};

TEST_F(KRFanScreenTest, ThePopUpChangesTheModeOnceThePermissionIsGranted) {
    struct Case {
        const char* name;
        int item;
        bool withCondition;
        bool granted;
        unsigned mode;
        QString manualSet;
        int popUpItem;
        bool editorOpens;
        const char* event;
    };
    const QString a = setA->identifier();
    const QString b = setB->identifier();
    // Item positions follow from the two sets: 0 is System, 2 and 3 are sets A and B, 5 is Auto
    // Boost, and 1 and 4 are separators. The expected item equals the chosen one only where the
    // mode really changed; otherwise the pop-up has to return to item 2.
    const Case cases[] = {
        {"system", 0, false, true, 0, a, 0, false, "[FanControl] Change System Mode"},
        {"set B", 3, false, true, 1, b, 3, false, "[FanControl] Change Manual Mode"},
        {"auto boost", 5, true, true, 2, a, 5, true, "[FanControl] Change AutoBoost Mode"},
        // Without a condition the mode stays and the editor opens for automatic boost.
        {"no condition", 5, false, true, 1, a, 2, true, "[FanControl] Change AutoBoost Mode"},
        {"refused", 3, false, false, 1, a, 2, false, "[FanControl] Authorization Failed"},
    };
    std::shared_ptr<KRFanConditionEntity> condition;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one store and run in order, so the condition is made or deleted to suit
        // the current case. It is added for "auto boost" and removed again before "no condition".
        if (c.withCondition && !condition) {
            condition = process.addCondition(setA);
        } else if (!c.withCondition && condition) {
            store().deleteObject(condition);
            store().save();
            condition = nullptr;
        }
        // Puts back what the previous case changed. Manual mode on set A is the common start,
        // which the newly opened screen has to show as item 2.
        store().setFanControlMode(KRSensorDataStore::FanControlManual);
        store().setManualFanSetId(a);
        permission.granted = c.granted;
        process.alerts.clear();
        // The log keeps growing across cases and tests, so only the difference from this count
        // means anything.
        const int events = krUsageEvents(c.event);
        const auto screen = openScreen();
        ASSERT_TRUE(screen);
        ASSERT_EQ(popUpItem(*screen), 2);

        choose(*screen, c.item);
        EXPECT_EQ(store().fanControlMode(), c.mode);
        EXPECT_EQ(store().manualFanSetId(), c.manualSet);
        EXPECT_EQ(popUpItem(*screen), c.popUpItem);
        // One event adds two entries, one for each analytics service, so a single choice raises
        // the count by exactly 2.
        EXPECT_EQ(krUsageEvents(c.event), events + 2);
        KRFanControlSettingViewController* editor = editorOf(*screen);
        EXPECT_EQ(editor != nullptr, c.editorOpens);
        if (editor) {
            EXPECT_EQ(editor->preferredMode(), KRSensorDataStore::FanControlAuto);
        }
        // A refusal has to be told to the user by one critical alert, while a granted choice stays
        // silent even when it ends in the editor.
        if (c.granted) {
            EXPECT_TRUE(process.alerts.empty());
        } else {
            ASSERT_EQ(process.alerts.size(), 1u);
            EXPECT_EQ(process.alerts[0].style, KRModalAlert::Style::Critical);
            EXPECT_EQ(process.alerts[0].messageText, QStringLiteral("Authorization Failed"));
        }
    }
    // One request for each choice, and none more for the editor opened on the way.
    EXPECT_EQ(permission.requests, 5);
}

TEST_F(KRFanScreenTest, AutoBoostWithoutConditionsNeedsOneBeforeTheEditorSaves) {
    const auto screen = openScreen();
    ASSERT_TRUE(screen);
    choose(*screen, 5);
    KRFanControlSettingViewController* editor = editorOf(*screen);
    ASSERT_TRUE(editor);

    // No condition exists yet, so Save is turned down: a warning is recorded, the same editor
    // stays open and the mode is still System.
    editor->saveButton()->click();
    ASSERT_EQ(process.alerts.size(), 1u);
    EXPECT_EQ(process.alerts[0].style, KRModalAlert::Style::Warning);
    EXPECT_EQ(process.alerts[0].messageText,
              QStringLiteral("Add at least one fan condition before switching to Auto Boost."));
    EXPECT_EQ(editorOf(*screen), editor);
    EXPECT_EQ(store().fanControlMode(), KRSensorDataStore::FanControlSystem);

    // With one condition added, the same Save goes through. The alert count staying at 1 shows
    // that no second warning came, and the closed sheet and the single stored condition show that
    // the edit was kept.
    editor->addFanConditionButton()->click();
    editor->saveButton()->click();
    EXPECT_EQ(process.alerts.size(), 1u);
    EXPECT_EQ(store().fanControlMode(), KRSensorDataStore::FanControlAuto);
    EXPECT_EQ(popUpItem(*screen), 5);
    EXPECT_EQ(KRSheet::presentedSheet(*screen), nullptr);
    EXPECT_EQ(store().allFanConditions().size(), 1);
}

TEST_F(KRFanScreenTest, DeepLinksOpenTheEditorForAModeWhileNoSheetIsOpen) {
    const auto screen = openScreen();
    ASSERT_TRUE(screen);
    // The number after the path is the mode to edit. These links have a number beyond the modes,
    // no number, a negative one, trailing text, or another path altogether, and all of them are
    // dropped before permission is asked.
    for (const char* ignored : {"/fan_rule/9", "/fan_rule", "/fan_rule/-1", "/fan_rule/1x",
                                "/request_privilege_permission"}) {
        screen->handleDeepLink(QString::fromLatin1(ignored));
        KRMainQueue::drain();
        EXPECT_EQ(KRSheet::presentedSheet(*screen), nullptr) << ignored;
    }
    EXPECT_EQ(permission.requests, 0);

    // As the main window's router calls it, by name.
    ASSERT_TRUE(QMetaObject::invokeMethod(screen.get(), "handleDeepLink", Qt::DirectConnection,
                                          Q_ARG(QString, QStringLiteral("/fan_rule/1"))));
    // The sheet opens from the permission answer, which is still queued when the call returns.
    KRMainQueue::drain();
    EXPECT_EQ(permission.requests, 1);
    KRFanControlSettingViewController* editor = editorOf(*screen);
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->preferredMode(), KRSensorDataStore::FanControlManual);

    // A second link while the sheet is open changes nothing.
    screen->handleDeepLink(QStringLiteral("/fan_rule/2"));
    KRMainQueue::drain();
    EXPECT_EQ(permission.requests, 1);
    EXPECT_EQ(editorOf(*screen), editor);

    // Closing the sheet lets links work again. The next one is refused, so it ends in a critical
    // alert and no editor.
    editor->cancelButton()->click();
    EXPECT_EQ(KRSheet::presentedSheet(*screen), nullptr);
    permission.granted = false;
    screen->handleDeepLink(QStringLiteral("/fan_rule/0"));
    KRMainQueue::drain();
    EXPECT_EQ(KRSheet::presentedSheet(*screen), nullptr);
    ASSERT_EQ(process.alerts.size(), 1u);
    EXPECT_EQ(process.alerts[0].style, KRModalAlert::Style::Critical);
}

TEST_F(KRFanScreenTest, SavingManualModeAfterRemovingTheManualSetChoosesAnotherSet) {
    store().setManualFanSetId(setA->identifier());
    const auto screen = openScreen();
    ASSERT_TRUE(screen);
    screen->handleDeepLink(QStringLiteral("/fan_rule/1"));
    KRMainQueue::drain();
    KRFanControlSettingViewController* editor = editorOf(*screen);
    ASSERT_TRUE(editor);
    auto* rowA = editor->fanSetsTableView()->cellForRow<KRFanSetCellView>(0);
    ASSERT_TRUE(rowA);
    ASSERT_EQ(rowA->fanSet(), setA);
    ASSERT_TRUE(rowA->removeButton()->isEnabled());
    rowA->removeButton()->click();

    // The stored manual set id still names A at this point. Saving has to move it to a set that
    // remains, and only B does. B then takes A's place in the pop-up, moving from item 3 to item
    // 2.
    editor->saveButton()->click();
    EXPECT_EQ(store().fanControlMode(), KRSensorDataStore::FanControlManual);
    EXPECT_EQ(store().manualFanSetId(), setB->identifier());
    EXPECT_EQ(store().manualFanSet(), setB);
    // Redrawn once the stored set is announced.
    EXPECT_TRUE(krWaitUntil([&] { return popUpItem(*screen) == 2; }));
}

TEST_F(KRFanScreenTest, ACancelledEditorLeavesThePopUpOnTheStoredSetsAndChoicesOnWhatItShows) {
    // Without a condition, choosing Auto Boost further down would open the editor instead of
    // changing the mode.
    process.addCondition(setA);
    store().setManualFanSetId(setA->identifier());
    const auto screen = openScreen();
    ASSERT_TRUE(screen);
    QComboBox* popUp = screen->fanDetailView()->fanControlView()->fanControlModeButton();
    const auto itemTexts = [popUp] {
        QStringList texts;
        for (int i = 0; i < popUp->count(); ++i) {
            texts << popUp->itemText(i);
        }
        return texts;
    };
    const QStringList stored = {"System", "", "A", "B", "", "Auto Boost"};
    ASSERT_EQ(itemTexts(), stored);

    // Set B removed, the link stored (which redraws the panel over the edits), then Cancel.
    screen->fanDetailView()->fanControlView()->fanControlEditButton()->click();
    KRMainQueue::drain();
    KRFanControlSettingViewController* editor = editorOf(*screen);
    ASSERT_TRUE(editor);
    auto* rowB = editor->fanSetsTableView()->cellForRow<KRFanSetCellView>(1);
    ASSERT_TRUE(rowB);
    ASSERT_EQ(rowB->fanSet(), setB);
    rowB->removeButton()->click();
    editor->fanManualUtilLinkButton()->click();
    KRMainQueue::drain();
    editor->cancelButton()->click();
    ASSERT_EQ(KRSheet::presentedSheet(*screen), nullptr);
    // The removal of B lived only in the editor, so after Cancel the store still has both sets and
    // the pop-up lists both.
    EXPECT_EQ(store().allFanSets().size(), 2);
    EXPECT_EQ(itemTexts(), stored);

    // A pop-up behind the store (a set another process added, not yet announced) still means
    // what it shows.
    process.addSet("C");
    ASSERT_EQ(itemTexts(), stored);
    // A list that included C would have it at item 4 and Auto Boost at item 6. Item 5 must
    // therefore be read from the list on display; counting positions in the store would miss Auto
    // Boost.
    choose(*screen, 5);
    EXPECT_EQ(store().fanControlMode(), KRSensorDataStore::FanControlAuto);
    choose(*screen, 3);
    EXPECT_EQ(store().fanControlMode(), KRSensorDataStore::FanControlManual);
    EXPECT_EQ(store().manualFanSetId(), setB->identifier());
}

TEST_F(KRFanScreenTest, ThePanelIsRedrawnASecondAfterEveryShouldUpdateNotification) {
    const auto screen = openScreen();
    ASSERT_TRUE(screen);
    QComboBox* popUp = screen->fanDetailView()->fanControlView()->fanControlModeButton();
    ASSERT_EQ(popUp->itemText(3), QStringLiteral("B"));
    // A change that tells no binding, as another process's would.
    setB->setName(QStringLiteral("Quiet"));
    store().save();
    KRNotificationUtils::postGlobalNotification(
        KRFanController::kFanControllerShouldUpdateNotification,
        {{QStringLiteral("modeChanged"), false}});
    // 300 ms is well short of the one second delay, so the old name must still be there. A redraw
    // made directly on the notification would fail here.
    KRMainQueue::drainFor(std::chrono::milliseconds(300));
    EXPECT_EQ(popUp->itemText(3), QStringLiteral("B"));
    EXPECT_TRUE(krWaitUntil([&] { return popUp->itemText(3) == QStringLiteral("Quiet"); }));
}

} // namespace
