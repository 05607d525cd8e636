/*
 * Drives the notifications screen through its table cells and add button, and checks what reaches
 * the notification store, the settings and the alerts. The fixture supplies simulated sensors and
 * a private session bus, and its helpers open the screen, store rules and fetch cells. An edit
 * runs from a cell to the store and returns to the table as a broadcast, so store checks follow an
 * edit directly while checks on reloaded rows often wait. Alerts and launch agent calls are
 * collected in lists, except in the last test, which uses the real agent.
 */
#include "app/main/KRAppAgent.h"
#include "app/main/KRNotiActiveCellView.h"
#include "app/main/KRNotiDeleteCellView.h"
#include "app/main/KRNotiRepeatCellView.h"
#include "app/main/KRNotiSensorCellView.h"
#include "app/main/KRNotiThresholdCellView.h"
#include "app/main/KRNotificationViewModel.h"
#include "app/main/KRNotificationsViewController.h"
#include "app/screens/KRSensorViewModel.h"
#include "app/shell/KRAnalyticsHelper.h"
#include "core/data/KRDataManager.h"
#include "core/data/KRFileManagerExtension.h"
#include "core/data/KRLocalized.h"
#include "core/data/KRNotification.h"
#include "core/data/KRNotificationDataStore.h"
#include "core/data/KRPrefData.h"
#include "core/data/KRSensorDataStore.h"
#include "core/data/KRSensorEntity.h"
#include "core/data/KRSensorFormatter.h"
#include "core/data/KRSettingsDataStore.h"
#include "core/data/KRValueConverter.h"
#include "platform/ui/KRModalAlert.h"
#include "platform/ui/KRNibRegistry.h"
#include "tests/data/KRPrivateSessionBus.h"
#include "tests/foundation/KRTestWait.h"
#include "tests/mainapp/KRTestBundles.h"
#include "tests/support/KRTestUsageEvents.h"
#include "tools/screens-gallery/KRScreensFixture.h"

#include <QtWidgets/QApplication>
#include <gtest/gtest.h>

namespace {

using Rules = QList<std::shared_ptr<KRNotification>>;

// Makes an active rule that differs from its siblings by identifier and threshold alone; a test
// changes the other fields before it hands the rule to the store.
std::shared_ptr<KRNotification> rule(const QString& identifier, double threshold = 80) {
    auto made = std::make_shared<KRNotification>();
    made->setIdentifier(identifier);
    made->setName(identifier + QStringLiteral(" name"));
    made->setThreshold(threshold);
    made->setActive(true);
    return made;
}

// The screen over the fixture's simulated Mac, with the alerts and the launch agent seen here
// instead of on screen.
class KRNotificationsScreenTest : public testing::Test {
protected:
    // The assertions come first because the tests index temps up to 2 and read the stores without
    // checking again. The presenter captures this fixture, which is why TearDown has to take it
    // out before the fixture is destroyed.
    void SetUp() override {
        ASSERT_TRUE(bus.isValid());
        QString error;
        ASSERT_TRUE(KRScreensFixture::shared(3, &error)) << error.toStdString();
        store = KRDataManager::shared().notificationDataStore();
        settings = KRDataManager::shared().settingsDataStore();
        temps = KRDataManager::shared().sensorDataStore()->tempSensors();
        ASSERT_GE(temps.size(), 3);
        KRModalAlert::setPresenter([this](QWidget*, const KRModalAlert::Alert& alert) {
            EXPECT_EQ(alert.style, KRModalAlert::Style::Informational);
            alerts.append(alert.messageText);
        });
    }
    void TearDown() override { KRModalAlert::setPresenter(nullptr); }

    // Builds the screen with the agent replaced unless realAgent is set. The replacement notes its
    // four arguments as text and calls completion before it returns, so a test can look at the
    // outcome right after a click. It reads agentSucceeds at the time of the call, so a test may
    // change the answer while the screen is open.
    void open(bool realAgent = false) {
        KRNotificationsViewController::Environment environment;
        if (!realAgent) {
            environment.configAppAgent = [this](const QString& appPath, const QString& jobName,
                                                bool openAtLogin, bool shouldRemoveJob,
                                                const auto& completion) {
                agentCalls.append(QStringList{appPath, jobName, openAtLogin ? "on" : "off",
                                              shouldRemoveJob ? "remove" : "keep"});
                completion(agentSucceeds,
                           agentSucceeds ? std::nullopt
                                         : std::optional(KRError::errorWithCode(100, "refused")));
            };
        }
        screen = KRTwoPhase::make<KRNotificationsViewController>(environment);
        screen->resize(960, 500);
        // The widget counts as shown, with layout and focus working, but no window appears on the
        // desktop.
        screen->setAttribute(Qt::WA_DontShowOnScreen);
        screen->show();
    }

    // Stores the rules and waits for their broadcast to reach the screen.
    void storeRules(const Rules& rules) {
        // The handler is bound before the store changes, so the broadcast can't slip past the
        // count, and it stays bound until this method returns. Without a screen there is nobody to
        // wait for and the rules are just stored. A timed-out wait fails the test but leaves only
        // this helper; the calling test runs on.
        int heard = 0;
        const auto handler = screen ? screen->notificationViewModel()->notificationsBinding().bind(
                                          [&heard](const auto&) { ++heard; })
                                    : nullptr;
        store->setNotifications(rules);
        if (screen) {
            ASSERT_TRUE(krWaitUntil([&] { return heard > 0; }));
        }
    }

    QStringList identifiers() const {
        QStringList result;
        for (const auto& stored : store->notifications()) {
            result.append(stored->identifier());
        }
        return result;
    }

    template <typename Cell> Cell* cell(int row, int column) const {
        return screen->cellForRow<Cell>(row, column);
    }

    KRPrivateSessionBus bus;
    std::shared_ptr<KRNotificationDataStore> store;
    std::shared_ptr<KRSettingsDataStore> settings;
    QList<std::shared_ptr<KRSensorEntity>> temps;
    // Declared after the bus and the stores, so it is destroyed before them.
    std::unique_ptr<KRNotificationsViewController> screen;
    QStringList alerts;
    QList<QStringList> agentCalls;
    bool agentSucceeds = true;
};

TEST_F(KRNotificationsScreenTest, TheStoryboardMakesTheScreenWithItsColumns) {
    auto made = KRNibRegistry::shared().instantiateController(
        KRNotificationsViewController::storyboardName,
        KRNotificationsViewController::storyboardIdentifier);
    auto* controller = qobject_cast<KRNotificationsViewController*>(made.get());
    ASSERT_TRUE(controller);
    // The cell lookups in the other tests rely on this column order: 0 active, 1 sensor, 2 current
    // value, 3 threshold, 4 repeat mode, 5 delete. The delete column has no title.
    EXPECT_EQ(controller->tableView()->model()->columnCount(), 6);
    EXPECT_EQ(controller->notificationsSectionField()->text(),
              KRLocalized::string("notifications-screen-notifications-section-field"));
    EXPECT_EQ(controller->tableView()->model()->headerData(2, Qt::Horizontal).toString(),
              KRLocalized::string("notifications-screen-current-value-header"));
    EXPECT_TRUE(
        controller->tableView()->model()->headerData(5, Qt::Horizontal).toString().isEmpty());
}

// Stores three kinds of rule before the screen opens, so the first drawing already has them: row 0
// watches a listed sensor, row 1 any sensor, row 2 a key that no sensor has. Rows 1 and 2 have no
// single reading to show, so both read "--".
TEST_F(KRNotificationsScreenTest, RowsShowTheirRulesAndAnAnySensorRuleShowsNoValue) {
    KRAnalyticsHelper::shared().initializeTracking(KRAnalyticsHelper::CrashReporter::Skip);
    auto unlisted = rule(QStringLiteral("ZZZZ"), 90);
    auto any = rule(KRNotification::kAnySensorIdentifier, 75.6);
    auto watched = rule(temps.at(1)->key(), 85);
    watched->setRepeatMode(3);
    watched->setActive(false);
    store->setNotifications(Rules{watched, any, unlisted});
    open();
    EXPECT_EQ(krUsageEvents(KRNotificationsViewController::kScreenViewEvent), 1);
    ASSERT_EQ(screen->numberOfRows(), 3);

    EXPECT_FALSE(cell<KRNotiActiveCellView>(0, 0)->checkButton()->isChecked());
    EXPECT_TRUE(cell<KRNotiActiveCellView>(1, 0)->checkButton()->isChecked());
    auto* sensorCell = cell<KRNotiSensorCellView>(0, 1);
    EXPECT_EQ(sensorCell->objectName(), "notiSensorCellId");
    EXPECT_EQ(sensorCell->sensors(), KRDataManager::shared().sensorDataStore()->tempSensors());
    QComboBox* popUp = sensorCell->namePopUpButton();
    // Two entries come before the sensors: "any sensor" at 0 and a separator at 1. The sensor at
    // list position 1 is therefore entry 1 + 2 = 3, which is also where this row's pop-up has to
    // stand.
    ASSERT_EQ(popUp->count(), temps.size() + 2);
    EXPECT_EQ(popUp->itemText(0), KRLocalized::string("sensor-any-title"));
    EXPECT_EQ(popUp->itemText(3),
              QStringLiteral("%1 (%2)").arg(temps.at(1)->name(), temps.at(1)->key()));
    EXPECT_EQ(popUp->currentIndex(), 3);
    EXPECT_EQ(cell<KRNotiSensorCellView>(1, 1)->namePopUpButton()->currentIndex(), 0);
    EXPECT_EQ(cell<KRNotiSensorCellView>(2, 1)->namePopUpButton()->currentIndex(), 0)
        << "a sensor that is not listed";

    auto* value = qobject_cast<QLabel*>(screen->cellForRow(0, 2));
    ASSERT_TRUE(value);
    EXPECT_EQ(value->objectName(), "notiCurrentValueCellId");
    EXPECT_EQ(value->text(), KRSensorFormatter::tidyStringValueFromSensor(*temps.at(1)));
    EXPECT_EQ(qobject_cast<QLabel*>(screen->cellForRow(1, 2))->text(), "--");
    EXPECT_EQ(qobject_cast<QLabel*>(screen->cellForRow(2, 2))->text(), "--");

    EXPECT_EQ(cell<KRNotiThresholdCellView>(0, 3)->thresholdTextField()->text(),
              QStringLiteral("85 %1").arg(KRSensorFormatter::unitStringFromSensor(*temps.at(1))));
    // The fraction is cut off, not rounded: 75.6 shows as 75. With no sensor to take a unit from,
    // the expected unit comes from the value converter instead.
    EXPECT_EQ(cell<KRNotiThresholdCellView>(1, 3)->thresholdTextField()->text(),
              QStringLiteral("75 %1").arg(KRValueConverter::unitStringFromCategoryType(0, false)));
    QComboBox* repeat = cell<KRNotiRepeatCellView>(0, 4)->popUpButton();
    ASSERT_EQ(repeat->count(), 6);
    EXPECT_EQ(repeat->itemText(5), KRLocalized::string("notification-repeat-mode-every-5mins"));
    // The repeat mode is the pop-up's index itself: mode 3 selects entry 3 of the six.
    EXPECT_EQ(repeat->currentIndex(), 3);
    EXPECT_EQ(screen->cellForRow(0, 5)->objectName(), "notiDeleteCellId");
}

TEST_F(KRNotificationsScreenTest, PopUpIndicesTurnIntoTargetsOrTheDuplicateAlert) {
    const QString first = temps.at(0)->key();
    const QString second = temps.at(1)->key();
    const QString third = temps.at(2)->key();
    struct Case {
        const char* name;
        QString watched; // the row's rule
        QString other;   // the other rule
        int index;
        QString after; // the row's rule afterwards
        bool duplicateAlert;
    };
    const QString any = KRNotification::kAnySensorIdentifier;
    // With first, second and third at entries 2, 3 and 4, index 4 moves the rule to third. The
    // duplicate alert also comes when the chosen target is the row's own, as in the third and
    // sixth cases. The separator and the index after the last sensor change nothing and raise no
    // alert; for three sensors the last entry is 4, so 2 + 3 = 5 is already outside.
    const Case cases[] = {
        {"entry 0 watches any sensor", first, second, 0, any, false},
        {"another rule watches any sensor", first, any, 0, first, true},
        {"this rule watches any sensor", any, second, 0, any, true},
        {"the separator points at nothing", first, second, 1, first, false},
        {"a sensor entry", first, second, 4, third, false},
        {"the sensor the rule watches", first, second, 2, first, true},
        {"the other rule's sensor", first, second, 3, first, true},
        {"past the list", first, second, 2 + int(temps.size()), first, false},
    };
    open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        storeRules(Rules{rule(c.watched), rule(c.other)});
        alerts.clear();
        // Fetched again for each case, since storeRules has just made the screen reload its rows.
        auto* sensorCell = cell<KRNotiSensorCellView>(0, 1);
        // Setting the index from code stands in for the user's choice and moves the pop-up off the
        // rule's target, so the check below shows that a refused choice is really put back. An
        // index past the end leaves a QComboBox with no selection at all, and the pop-up has to
        // recover from that too.
        sensorCell->namePopUpButton()->setCurrentIndex(c.index);
        sensorCell->namePopUpButtonTapped(c.index);
        EXPECT_EQ(identifiers().first(), c.after);
        EXPECT_EQ(alerts, c.duplicateAlert
                              ? QStringList{KRNotificationDataStore::kDuplicateSensorMessage}
                              : QStringList{});
        // Nothing changed, and the pop-up is back on the rule's target.
        if (c.after == c.watched) {
            EXPECT_EQ(cell<KRNotiSensorCellView>(0, 1)->namePopUpButton()->currentIndex(),
                      KRNotiSensorCellView::indexForIdentifier(c.watched, temps));
        }
    }
}

TEST_F(KRNotificationsScreenTest, ThePopUpIndexCountsInTheListTheCellShows) {
    store->setNotifications(Rules{rule(temps.at(0)->key())});
    open();
    auto* sensorCell = cell<KRNotiSensorCellView>(0, 1);
    // The store's list changed after the cell was drawn: the cell's own list still counts.
    auto shown = temps;
    // Reversing the list makes the two readings of an index differ: entry 2 is the last sensor of
    // temps in the cell's list, but the first one in the store's. The stored identifier then tells
    // which list was used.
    std::reverse(shown.begin(), shown.end());
    sensorCell->setSensors(shown);
    sensorCell->namePopUpButtonTapped(KRNotiSensorCellView::kFirstSensorIndex);
    EXPECT_EQ(identifiers(), QStringList{shown.first()->key()});

    // Index 3 minus the two leading entries gives position 1 of the list passed in.
    const auto target = KRNotificationsViewController::targetForIndex(3, shown);
    EXPECT_EQ(target.sensor, shown.at(1));
    EXPECT_FALSE(target.isAnySensor);
}

// Leading spaces and a sign are accepted, then digits are read up to the first other character, so
// "85.9" gives 85 and "  -12x" gives -12. Text without a number at its start gives 0, as "°85"
// does, and a number too large for an int stops at 2147483647.
TEST(KRNotiThresholdCellView, TheThresholdIsTheNumberTheTextBeginsWith) {
    const std::pair<const char*, int> cases[] = {
        {"85", 85},      {"abc", 0}, {"85 °C", 85},
        {"  -12x", -12}, {"", 0},    {"+7", 7},
        {"85.9", 85},    {"°85", 0}, {"99999999999", 2147483647},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(KRNotiThresholdCellView::thresholdFromText(QString::fromUtf8(text)), expected)
            << text;
    }
}

TEST_F(KRNotificationsScreenTest, ATypedThresholdIsStoredWhenTheFieldLosesTheFocus) {
    auto watched = rule(temps.at(0)->key(), 80);
    // A changed threshold has to clear the time the rule last fired, so the rule starts with a
    // valid one for the first pass to clear.
    watched->setLastTimeFired(QDateTime::currentDateTime());
    store->setNotifications(Rules{watched});
    open();
    // Qt gives keyboard focus to a widget of the active window, so without this the field would
    // not start editing.
    QApplication::setActiveWindow(screen.get());
    const QString unit = KRSensorFormatter::unitStringFromSensor(*temps.at(0));
    const std::pair<const char*, double> cases[] = {{"85", 85}, {"abc", 0}, {"85 °C", 85}};
    for (const auto& [typed, stored] : cases) {
        SCOPED_TRACE(typed);
        KRTextField* field = cell<KRNotiThresholdCellView>(0, 3)->thresholdTextField();
        field->setFocus();
        ASSERT_TRUE(krWaitUntil([&] { return screen->isEditing(); }));
        // While the field is edited it shows the bare whole number, without the unit. Over the
        // three passes that is 80, then 85, then 0, which is what the pass before has stored.
        EXPECT_EQ(field->text(),
                  QStringLiteral("%1").arg(int(store->notifications()[0]->threshold().value())));
        field->setText(QString::fromUtf8(typed));
        // Moving the focus to another widget is what commits the text; no return key is involved.
        screen->addButton()->setFocus();
        ASSERT_TRUE(krWaitUntil([&] { return !screen->isEditing(); }));
        EXPECT_EQ(store->notifications()[0]->threshold(), stored);
        EXPECT_FALSE(store->notifications()[0]->lastTimeFired().isValid());
        EXPECT_EQ(cell<KRNotiThresholdCellView>(0, 3)->thresholdTextField()->text(),
                  QStringLiteral("%1 %2").arg(int(stored)).arg(unit));
    }

    // A focus loss without a changed text ends editing too.
    KRTextField* field = cell<KRNotiThresholdCellView>(0, 3)->thresholdTextField();
    field->setFocus();
    ASSERT_TRUE(krWaitUntil([&] { return screen->isEditing(); }));
    screen->addButton()->setFocus();
    ASSERT_TRUE(krWaitUntil([&] { return !screen->isEditing(); }));
    // The last pass stored 85, and the field was entered and left untouched, so the number stays
    // and the unit comes back.
    EXPECT_EQ(field->text(), QStringLiteral("85 %1").arg(unit));
}

TEST_F(KRNotificationsScreenTest, ReloadsWaitWhileAThresholdIsTyped) {
    store->setNotifications(Rules{rule(temps.at(0)->key(), 80)});
    open();
    QApplication::setActiveWindow(screen.get());
    KRTextField* field = cell<KRNotiThresholdCellView>(0, 3)->thresholdTextField();
    auto* value = qobject_cast<QLabel*>(screen->cellForRow(0, 2));
    field->setFocus();
    ASSERT_TRUE(krWaitUntil([&] { return screen->isEditing(); }));
    field->setText(QStringLiteral("9"));
    // A marker that no redraw would write: as long as it stands, the current value column has not
    // been refreshed.
    value->setText(QStringLiteral("stale"));

    // Another process adds a rule, and a sample is stored.
    auto fromElsewhere = rule(temps.at(0)->key(), 80);
    // Switched off so that the end of the test can tell the two versions of row 0 apart: the typed
    // threshold has to land on this newer rule, not bring back the active one the screen was
    // showing.
    fromElsewhere->setActive(false);
    // storeRules returns after the broadcast has reached the view model, so the single row checked
    // below means that the reload is held back, not that it is still on its way.
    storeRules(Rules{fromElsewhere, rule(temps.at(1)->key())});
    screen->sensorViewModel()->sensorDataStoreSensorsDidChanged(
        KRDataManager::shared().sensorDataStore()->allSensors());
    EXPECT_EQ(screen->numberOfRows(), 1);
    EXPECT_EQ(field->text(), QStringLiteral("9"));
    EXPECT_EQ(value->text(), QStringLiteral("stale"));

    // Once editing ends, the held reload comes, with the typed threshold stored.
    screen->addButton()->setFocus();
    ASSERT_TRUE(krWaitUntil([&] { return !screen->isEditing(); }));
    ASSERT_EQ(screen->numberOfRows(), 2);
    // Row 0 now joins both sources: threshold 9 from the field and the inactive state from the
    // other process. Storing the screen's old copy would have lost the second rule and the change
    // of state.
    EXPECT_EQ(store->notifications()[0]->threshold(), 9.0);
    EXPECT_FALSE(store->notifications()[0]->active());
    // The label fetched before the reload is read again here, so the test also needs the reload to
    // keep row 0's widget alive.
    EXPECT_NE(value->text(), QStringLiteral("stale"));
    value->setText(QStringLiteral("stale"));
    screen->sensorViewModel()->sensorDataStoreSensorsDidChanged(
        KRDataManager::shared().sensorDataStore()->allSensors());
    EXPECT_NE(value->text(), QStringLiteral("stale")) << "the samples reach the column again";
}

TEST_F(KRNotificationsScreenTest, TheRowCellsStoreTheirEdits) {
    auto watched = rule(temps.at(0)->key(), 80);
    watched->setLastTimeFired(QDateTime::currentDateTime());
    store->setNotifications(Rules{watched, rule(temps.at(1)->key())});
    open();

    cell<KRNotiActiveCellView>(0, 0)->checkButton()->click();
    EXPECT_FALSE(store->notifications()[0]->active());
    // Shows that the edit went as far as the preference data and not just into the store's list in
    // memory.
    EXPECT_TRUE(
        store->prefData()->objectForKey(KRNotificationDataStore::kNotificationsKey).isValid());

    auto* repeat = cell<KRNotiRepeatCellView>(0, 4);
    repeat->popUpButton()->setCurrentIndex(5);
    // Setting the index from code is not a user's choice for the cell, so its handler is called by
    // hand with the same index. That index is stored as the repeat mode, and the change clears the
    // time the rule last fired.
    repeat->popUpButtonTapped(5);
    EXPECT_EQ(store->notifications()[0]->repeatMode(), 5u);
    EXPECT_FALSE(store->notifications()[0]->lastTimeFired().isValid());

    cell<KRNotiDeleteCellView>(0, 5)->deleteButton()->click();
    EXPECT_EQ(identifiers(), QStringList{temps.at(1)->key()});
    // The store drops the rule during the click, but the table follows with the broadcast and
    // needs the wait.
    ASSERT_TRUE(krWaitUntil([&] { return screen->numberOfRows() == 1; }));
}

TEST_F(KRNotificationsScreenTest, AddingNeedsOpenAtLoginAndASensorWithoutARule) {
    KRAnalyticsHelper::shared().initializeTracking(KRAnalyticsHelper::CrashReporter::Skip);
    struct Case {
        const char* name;
        bool openAtLogin;
        bool agentSucceeds;
        bool freeSensor;
        bool ruleAdded;
        bool agentAsked;
        bool openAtLoginAfter;
        QString alert;
    };
    const QString refused = KRLocalized::string("authorization-failed-alert-title");
    const QString cannot = KRNotificationsViewController::kCannotCreateMessage;
    // Open at login is looked at first. When it is off, a press asks the agent and adds no rule,
    // even if the agent succeeds; a refusal leaves the setting off and shows an alert. When it is
    // on, the agent is left alone and a rule is added if some sensor has none. A null alert text
    // stands for no alert.
    const Case cases[] = {
        {"on: a rule", true, true, true, true, false, true, {}},
        {"on, every sensor watched", true, true, false, false, false, true, cannot},
        {"off: the agent instead", false, true, true, false, true, true, {}},
        {"off, the agent refused", false, false, true, false, true, false, refused},
    };
    open();
    int taps = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rules rules;
        // One watched sensor leaves temps.at(1) as the first one without a rule, and the added
        // rule has to take it. Watching the whole list leaves nothing to add.
        const qsizetype watched = c.freeSensor ? 1 : temps.size();
        for (qsizetype i = 0; i < watched; ++i) {
            rules.append(rule(temps.at(i)->key()));
        }
        storeRules(rules);
        settings->setOpenAtLogin(c.openAtLogin);
        agentSucceeds = c.agentSucceeds;
        agentCalls.clear();
        alerts.clear();

        screen->addButton()->click();
        ++taps;
        EXPECT_EQ(store->notifications().size(), rules.size() + (c.ruleAdded ? 1 : 0));
        if (c.ruleAdded) {
            const auto added = store->notifications().last();
            EXPECT_EQ(added->identifier(), temps.at(1)->key());
            // A suggested threshold has to be a whole number, since the field shows and reads
            // whole numbers.
            EXPECT_EQ(added->threshold(), std::round(added->threshold().value()));
        }
        EXPECT_EQ(agentCalls.size(), c.agentAsked ? 1 : 0);
        if (c.agentAsked) {
            EXPECT_EQ(agentCalls.first(),
                      (QStringList{KRFileManagerExtension::helperAppPath(),
                                   "com.quellar.caldrix.helper.agent", "on", "keep"}));
        }
        EXPECT_EQ(settings->openAtLogin(), c.openAtLoginAfter);
        EXPECT_EQ(alerts, c.alert.isNull() ? QStringList{} : QStringList{c.alert});
        // The count runs on across the cases because the events are not reset, and a press is
        // counted even when it ends in an alert.
        EXPECT_EQ(krUsageEvents(KRNotificationsViewController::kTapAddEvent), taps);
    }
    // Once the agent switched open at login on, a second press adds the rule.
    storeRules(Rules{rule(temps.at(0)->key())});
    settings->setOpenAtLogin(false);
    agentSucceeds = true;
    screen->addButton()->click();
    EXPECT_EQ(store->notifications().size(), 1);
    screen->addButton()->click();
    EXPECT_EQ(store->notifications().size(), 2);
}

// The order of steps matters: the refusal can be seen only while there is no bundle at the
// helper's path. After krMakeBundle the same button registers the agent and turns the setting on,
// yet the rule count stays at 1 until the next press.
TEST_F(KRNotificationsScreenTest, TheAddButtonRegistersTheInstalledHelperAtLogin) {
    store->setNotifications(Rules{rule(temps.at(0)->key())});
    open(true);
    // No helper installed yet: the agent cannot be added.
    screen->addButton()->click();
    EXPECT_EQ(alerts, QStringList{KRLocalized::string("authorization-failed-alert-title")});
    EXPECT_FALSE(settings->openAtLogin());

    krMakeBundle(KRFileManagerExtension::helperAppPath(), "com.quellar.caldrix.helper", 100);
    alerts.clear();
    screen->addButton()->click();
    EXPECT_TRUE(alerts.isEmpty());
    EXPECT_TRUE(settings->openAtLogin());
    EXPECT_TRUE(KRAppAgent::isHelperAgentJobValid());
    EXPECT_EQ(store->notifications().size(), 1);
    screen->addButton()->click();
    EXPECT_EQ(store->notifications().size(), 2);
}

} // namespace
