/*
 * Tests the general settings pane and the settings screen around it. The pane reaches the outside
 * through a set of callbacks; a recorder struct fills them, notes the requests and answers as its
 * flags say. A test sets flags and stored settings, opens the pane, clicks or calls it, and then
 * compares the recorded requests, the settings and the alerts a presenter has caught. The flags
 * are read when a callback runs, so they can be changed while the pane is open. Two tests empty
 * some callbacks to reach the pane's own behaviour.
 */
#include "app/main/KRCPUSettingsView.h"
#include "app/main/KRGeneralSettingsView.h"
#include "app/main/KRSensorSettingsView.h"
#include "app/main/KRSettingsViewController.h"
#include "app/shell/KRAnalyticsHelper.h"
#include "app/shell/KRTelemetrySink.h"
#include "core/data/KRAppLauncher.h"
#include "core/data/KRDataManager.h"
#include "core/data/KRFileManagerExtension.h"
#include "core/data/KRLocalized.h"
#include "core/data/KRSensorDataStore.h"
#include "core/data/KRSettingsDataStore.h"
#include "core/sensing/KRSystemDevice.h"
#include "platform/ui/KRModalAlert.h"
#include "platform/ui/KRNibRegistry.h"
#include "tests/data/KRPrivateSessionBus.h"
#include "tests/foundation/KRTestWait.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtGui/QImage>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMessageBox>
#include <gtest/gtest.h>

namespace {

// Every outside effect of the pane, recorded.
struct World {
    // The callbacks hold this struct's address, so it must stay in place and outlive the pane that
    // gets them.
    KRGeneralSettingsView::Environment environment() {
        KRGeneralSettingsView::Environment e;
        e.isHelperAgentJobValid = [this] { return agentLoaded; };
        e.configAppAgent = [this](const QString& path, const QString& job, bool on, bool remove,
                                  const KRAppAgent::Completion& completion) {
            calls << QStringLiteral("agent %1 %2 %3 %4")
                         .arg(path, job, on ? "on" : "off", remove ? "remove" : "keep");
            // The request is recorded before it is refused, so a test sees the attempt in either
            // case. The completion runs before the callback returns, which spares the tests a
            // wait.
            if (agentRefuses) {
                completion(false, KRError::errorWithCode(100, QStringLiteral("refused")));
                return;
            }
            // Once loaded the agent stays loaded: switching off is recorded but does not clear the
            // flag.
            agentLoaded = agentLoaded || on;
            completion(true, std::nullopt);
        };
        e.checkForUpdates = [this](QWidget* sender) {
            calls << QStringLiteral("check %1").arg(sender ? "with sender" : "without");
        };
        e.confirmReset = [this](QWidget*) {
            calls << QStringLiteral("confirm");
            return confirms;
        };
        e.terminateApp = [this](const QString& identifier, bool force) {
            // A forced request is recorded with " force" at the end, so the two kinds differ in
            // the list of calls.
            calls << QStringLiteral("terminate %1%2").arg(identifier, force ? " force" : "");
            // A polite request has no effect on a stubborn app, a forced one does. An unkillable
            // app is reported as running below, whatever was removed here.
            if (force || !stubborn.contains(identifier)) {
                running.removeAll(identifier);
            }
        };
        e.isAppRunning = [this](const QString& identifier) {
            return running.contains(identifier) || unkillable.contains(identifier);
        };
        e.returnFansToSystem = [this] { calls << QStringLiteral("fans"); };
        e.clearData = [this] {
            calls << QStringLiteral("clearData");
            return storeRemoved;
        };
        e.quit = [this] { calls << QStringLiteral("quit"); };
        e.openURL = [this](const QUrl& url, const KRGeneralSettingsView::Finished& finished) {
            urls << url;
            finished(browserWorks, browserWorks ? QString() : QStringLiteral("no browser"));
        };
        e.runProgram = [this](const QString& program, const QStringList& arguments,
                              const KRGeneralSettingsView::Finished& finished) {
            programs << (QStringList{program} + arguments);
            finished(mailerWorks, mailerWorks ? QString() : QStringLiteral("no mailer"));
        };
        return e;
    }

    bool agentLoaded = false;
    bool agentRefuses = false;
    bool confirms = true;
    bool mailerWorks = true;
    bool storeRemoved = true;
    bool browserWorks = true;
    // Both apps run at the start, so a reset has something to stop; a test that resets twice has
    // to fill the list again.
    QStringList running = {KRAppLauncher::helperAppBundleIdentifier,
                           KRAppLauncher::menuAppBundleIdentifier};
    // Ignore a polite request; or ignore even the forced one.
    QStringList stubborn;
    QStringList unkillable;
    QStringList calls;
    QList<QUrl> urls;
    QList<QStringList> programs;
};

QString openFailed(const QString& what) {
    return KRLocalized::format(QStringLiteral("open-failed-alert-title"), {what});
}

class KRGeneralSettingsViewTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(bus.isValid());
        KRDataManager::setupWithAppMode(KRAppModeMain);
        // A real alert would be modal and block the test; this one is only stored. The lambda
        // holds the fixture's address, which is why TearDown() removes it again.
        KRModalAlert::setPresenter(
            [this](QWidget*, const KRModalAlert::Alert& alert) { alerts.push_back(alert); });
    }
    void TearDown() override { KRModalAlert::setPresenter(nullptr); }

    // May be called more than once in a test: each call replaces the pane, and the new one reads
    // the settings and flags anew.
    void openPane() {
        pane = KRTwoPhase::make<KRGeneralSettingsView>(world.environment());
        pane->resize(900, 640);
        pane->setAttribute(Qt::WA_DontShowOnScreen);
        pane->show();
        pane->updateUI();
    }

    KRSettingsDataStore& settings() { return *KRDataManager::shared().settingsDataStore(); }

    KRPrivateSessionBus bus;
    World world;
    std::vector<KRModalAlert::Alert> alerts;
    // Declared last and so destroyed first, while world and bus, which its callbacks and settings
    // use, still exist.
    std::unique_ptr<KRGeneralSettingsView> pane;
};

// The switch needs both the stored choice and a loaded agent; each alone shows off. Both are set
// before the pane is opened, since the switch is checked right after opening with no further
// update.
TEST_F(KRGeneralSettingsViewTest, OpenAtLoginShowsOnOnlyWhileStoredAndLoaded) {
    struct Case {
        bool stored;
        bool loaded;
        bool shown;
    };
    for (const Case& c : {Case{true, true, true}, Case{true, false, false},
                          Case{false, true, false}, Case{false, false, false}}) {
        settings().setOpenAtLogin(c.stored);
        world.agentLoaded = c.loaded;
        openPane();
        EXPECT_EQ(pane->openAtLoginView()->valueSwitch()->isChecked(), c.shown)
            << c.stored << c.loaded;
    }
}

TEST_F(KRGeneralSettingsViewTest, OpenAtLoginGoesThroughTheAgentWhichMayRefuse) {
    // arg() fills the lowest numbered marker, so %1 takes the path here and %2 is left for "on" or
    // "off" in each check.
    const QString agent = QStringLiteral("agent %1 com.quellar.caldrix.helper.agent %2 keep")
                              .arg(KRFileManagerExtension::helperAppPath());
    // Refused: nothing is stored and the switch turns back.
    world.agentRefuses = true;
    // The click turns the switch on by itself; the refusal handed to the completion has to turn it
    // back.
    openPane();
    KRToggleSwitch* toggle = pane->openAtLoginView()->valueSwitch();
    toggle->click();
    EXPECT_EQ(world.calls, QStringList{agent.arg("on")});
    EXPECT_FALSE(settings().openAtLogin());
    EXPECT_FALSE(toggle->isChecked());

    // Loaded: stored, shown on.
    world.agentRefuses = false;
    world.calls.clear();
    toggle->click();
    EXPECT_EQ(world.calls, QStringList{agent.arg("on")});
    EXPECT_TRUE(settings().openAtLogin());
    EXPECT_TRUE(toggle->isChecked());

    // Off: stored, the agent stays, the switch shows off.
    world.calls.clear();
    // The agent stays loaded, so the off state now comes from the stored choice alone.
    toggle->click();
    EXPECT_EQ(world.calls, QStringList{agent.arg("off")});
    EXPECT_FALSE(settings().openAtLogin());
    EXPECT_TRUE(world.agentLoaded);
    EXPECT_FALSE(toggle->isChecked());
}

// vi has no name here and is left out, so index 1 is zh-Hans and not vi. An index chosen by the
// user must therefore be looked up in the list shown, not in the full list of codes.
TEST_F(KRGeneralSettingsViewTest, TheLanguageEntryMapsThroughTheCodesItShows) {
    const auto choices = KRGeneralSettingsView::languageChoices(
        {"en", "vi", "zh-Hans", "de"},
        [](const QString& code) { return code == "vi" ? QString() : code.toUpper(); });
    ASSERT_EQ(choices.size(), 3);
    EXPECT_EQ(choices.at(1).code, QStringLiteral("zh-Hans"));
    EXPECT_EQ(choices.at(1).name, QStringLiteral("ZH-HANS"));

    openPane();
    KRPopUpSettingItemView* language = pane->languageView();
    ASSERT_EQ(language->values().size(), 12);
    EXPECT_EQ(language->values().first(), QStringLiteral("English"));
    EXPECT_EQ(language->selectedIndex(), 0);
    const int japanese = int(language->values().indexOf(QStringLiteral("Japanese")));
    ASSERT_GE(japanese, 0);
    // setCurrentIndex() does not emit activated(), which Qt sends only for a choice of the user;
    // the signal is emitted by hand.
    language->valuePopUpButton()->setCurrentIndex(japanese);
    emit language->valuePopUpButton()->activated(japanese);
    EXPECT_EQ(settings().currentLanguage(), QStringLiteral("ja"));
    // With twelve entries the valid indexes are 0 to 11; 12 and -1 are ignored and Japanese stays
    // stored.
    language->completion()(12);
    language->completion()(-1);
    EXPECT_EQ(settings().currentLanguage(), QStringLiteral("ja"));
    // Every view relocalises: the pane's own titles come in Japanese.
    ASSERT_TRUE(krWaitUntil([&] { return language->title() == QStringLiteral("言語"); }));
}

TEST_F(KRGeneralSettingsViewTest, UnitAndUpdateFrequencyAreStored) {
    openPane();
    KRSensorDataStore& sensors = *KRDataManager::shared().sensorDataStore();
    EXPECT_EQ(pane->tempUnitView()->values(), (QStringList{"°C", "°F"}));
    EXPECT_EQ(pane->tempUnitView()->selectedIndex(), 0);
    pane->tempUnitView()->completion()(1);
    EXPECT_FALSE(sensors.tempUnitCelsius());
    pane->tempUnitView()->completion()(0);
    EXPECT_TRUE(sensors.tempUnitCelsius());

    KRSegmentedSettingItemView* frequency = pane->updateFrequencyView();
    EXPECT_EQ(frequency->values(), (QStringList{"Fast", "Medium", "Slow"}));
    EXPECT_EQ(frequency->segmentWidth(), 75);
    // The segment index is stored as it is: 2, the last of the three, goes with an interval of 10.
    emit frequency->valueSegmentedControl()->segmentClicked(2);
    EXPECT_EQ(settings().updateFrequency(), 2u);
    EXPECT_EQ(settings().updateInterval(), 10);
    frequency->completion()(3);
    EXPECT_EQ(settings().updateFrequency(), 2u);
}

// The reset asks first, then stops the helper and the menu app, gives the fans back, clears the
// data and quits. The calls are compared as an ordered list, so any other order fails the test.
TEST_F(KRGeneralSettingsViewTest, TheResetStopsBothAppsThenClearsAndQuits) {
    const QString helper = KRAppLauncher::helperAppBundleIdentifier;
    const QString menu = KRAppLauncher::menuAppBundleIdentifier;
    world.confirms = false;
    openPane();
    // The button leads to the same question as resetData(); with the answer no, the question is
    // the only call.
    pane->resetDataView()->disclosureButton()->click();
    EXPECT_EQ(world.calls, QStringList{"confirm"});

    world.confirms = true;
    world.calls.clear();
    pane->resetData();
    EXPECT_EQ(world.calls, (QStringList{"confirm", "terminate " + helper, "terminate " + menu,
                                        "fans", "clearData", "quit"}));
    EXPECT_TRUE(alerts.empty());

    // One that ignores the request is forced to go.
    world.running = {helper, menu};
    // The helper goes at the first request, so only the menu app gets a forced one, and only after
    // the polite one.
    world.stubborn = {menu};
    world.calls.clear();
    pane->resetData();
    EXPECT_EQ(world.calls,
              (QStringList{"confirm", "terminate " + helper, "terminate " + menu,
                           "terminate " + menu + " force", "fans", "clearData", "quit"}));
}

// The first app that survives even the forced request ends the reset: the menu app is not asked,
// and neither fans, data nor quit follow.
TEST_F(KRGeneralSettingsViewTest, AnAppThatStillRunsStopsTheResetWithAnAlert) {
    const QString helper = KRAppLauncher::helperAppBundleIdentifier;
    world.unkillable = {helper};
    openPane();
    pane->resetData();
    EXPECT_EQ(world.calls,
              (QStringList{"confirm", "terminate " + helper, "terminate " + helper + " force"}));
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].style, KRModalAlert::Style::Critical);
    EXPECT_EQ(alerts[0].messageText, QStringLiteral("Reset All Data"));
    EXPECT_TRUE(alerts[0].informativeText.contains(QStringLiteral("nothing was deleted")));
}

// Here the pane shows its own message box. Return, Enter and Escape must all leave the data alone;
// a mouse click on OK is the single answer tried here that starts the reset.
TEST_F(KRGeneralSettingsViewTest, TheResetsOwnAlertGoesOnOnlyForAClickOnOK) {
    const QString helper = KRAppLauncher::helperAppBundleIdentifier;
    const QString menu = KRAppLauncher::menuAppBundleIdentifier;
    const auto key = [](QWidget& box, int key, Qt::KeyboardModifiers modifiers = {}) {
        QKeyEvent press(QEvent::KeyPress, key, modifiers);
        QApplication::sendEvent(&box, &press);
        QKeyEvent release(QEvent::KeyRelease, key, modifiers);
        QApplication::sendEvent(&box, &release);
    };
    const std::function<void(QMessageBox&)> answers[] = {
        [&](QMessageBox& box) { key(box, Qt::Key_Return); },
        [&](QMessageBox& box) { key(box, Qt::Key_Enter, Qt::KeypadModifier); },
        [&](QMessageBox& box) { key(box, Qt::Key_Escape); },
        [](QMessageBox& box) {
            for (QAbstractButton* button : box.buttons()) {
                if (button->text() != QStringLiteral("OK")) {
                    continue;
                }
                const QPointF centre = QRectF(button->rect()).center();
                QMouseEvent press(QEvent::MouseButtonPress, centre, button->mapToGlobal(centre),
                                  Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
                QApplication::sendEvent(button, &press);
                QMouseEvent release(QEvent::MouseButtonRelease, centre, button->mapToGlobal(centre),
                                    Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
                QApplication::sendEvent(button, &release);
            }
        }};
    for (std::size_t i = 0; i < std::size(answers); ++i) {
        KRGeneralSettingsView::Environment environment = world.environment();
        // Without this callback the pane asks by its own box, so "confirm" does not appear in the
        // calls.
        environment.confirmReset = nullptr;
        pane = KRTwoPhase::make<KRGeneralSettingsView>(environment);
        pane->show();
        world.calls.clear();
        world.running = {helper, menu};
        QString shown;
        // resetData() blocks in the box's own event loop. The answer is queued beforehand and runs
        // inside that loop once the box is up.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_TRUE(box);
            shown = box->text() + " / " + box->informativeText();
            answers[i](*box);
        });
        pane->resetData();
        EXPECT_EQ(shown, QStringLiteral("Reset All Data / All settings, rules and recorded sensor "
                                        "history will be deleted, and the application will quit."));
        const QStringList reset = {"terminate " + helper, "terminate " + menu, "fans", "clearData",
                                   "quit"};
        // The condition holds for i = 3 only, the click on OK, so that answer has to stay last in
        // the array; the three keys expect no calls at all.
        EXPECT_EQ(world.calls, i + 1 == std::size(answers) ? reset : QStringList()) << i;
    }
}

TEST_F(KRGeneralSettingsViewTest, AStoreThatStaysIsToldBeforeTheQuit) {
    world.storeRemoved = false;
    openPane();
    pane->resetData();
    // mid() from size - 2 takes the last two calls: the quit still follows a failed deletion.
    EXPECT_EQ(world.calls.mid(world.calls.size() - 2), (QStringList{"clearData", "quit"}));
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].style, KRModalAlert::Style::Critical);
    EXPECT_TRUE(alerts[0].informativeText.contains(QStringLiteral("was not deleted")));
}

TEST_F(KRGeneralSettingsViewTest, FeedbackGoesToTheMailerWithTheWindowAndFallsBackToAMailLink) {
    openPane();
    pane->sendFeedbackView()->disclosureButton()->click();
    ASSERT_EQ(world.programs.size(), 1);
    const QStringList command = world.programs.first();
    // Eight is the least the checks below need: the program, three options with a value each and
    // the address.
    ASSERT_GE(command.size(), 8);
    EXPECT_EQ(command.at(0), QStringLiteral("xdg-email"));
    const qsizetype subject = command.indexOf(QStringLiteral("--subject"));
    ASSERT_GE(subject, 0);
    EXPECT_TRUE(command.at(subject + 1).startsWith(QStringLiteral("[Feedback][Kelvara ")));
    const qsizetype body = command.indexOf(QStringLiteral("--body"));
    ASSERT_GE(body, 0);
    EXPECT_TRUE(command.at(body + 1).startsWith(
        QStringLiteral("\n\n\n\n\n--------------------------------\nModel: ")));
    EXPECT_FALSE(command.at(body + 1).contains(QStringLiteral("macOS")));
    const auto system = KRSystemDevice::device().osInfo();
    ASSERT_TRUE(system);
    EXPECT_TRUE(command.at(body + 1).contains(
        QStringLiteral("\n%1: %2.").arg(system->systemName).arg(system->version.major)))
        << command.at(body + 1).toStdString();
    const qsizetype attach = command.indexOf(QStringLiteral("--attach"));
    ASSERT_GE(attach, 0);
    EXPECT_FALSE(QImage(command.at(attach + 1)).isNull());
    EXPECT_EQ(command.last(), KRGeneralSettingsView::kSupportEmail);
    EXPECT_TRUE(world.urls.isEmpty());

    // No mailer: a mail link without the attachment.
    world.mailerWorks = false;
    // The mailer is tried again and fails, so the pane turns to a mail link, which carries the
    // subject and body but no attachment.
    pane->sendFeedback();
    ASSERT_EQ(world.urls.size(), 1);
    const QUrl link = world.urls.first();
    EXPECT_EQ(link.scheme(), QStringLiteral("mailto"));
    EXPECT_EQ(link.path(), KRGeneralSettingsView::kSupportEmail);
    EXPECT_FALSE(link.toString().contains(QStringLiteral("attach")));
    EXPECT_TRUE(alerts.empty());

    // Nor anything to open the link: the user is told, with what the opener said.
    world.browserWorks = false;
    // Both flags are off now: mailer, then link, then the alert with the text the opener passed
    // back.
    pane->sendFeedback();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].messageText,
              KRLocalized::string(QStringLiteral("feedback-failed-alert-title")));
    EXPECT_EQ(alerts[0].informativeText, QStringLiteral("no browser"));

    // Fixed arguments make the whole text comparable, which the installed version and host above
    // do not allow.
    const KRGeneralSettingsView::FeedbackMail mail = KRGeneralSettingsView::feedbackMail(
        "1.2", "34", "MacBookPro17,1", "Debian GNU/Linux", "6.1.0");
    EXPECT_EQ(mail.subject, QStringLiteral("[Feedback][Kelvara 1.2 (34)]"));
    EXPECT_EQ(mail.body, QStringLiteral("\n\n\n\n\n--------------------------------\n"
                                        "Model: MacBookPro17,1\nDebian GNU/Linux: 6.1.0\n"));
    // Fully encoded, brackets become %5B and %5D, blanks %20 and each line break %0A, so the
    // body's five leading breaks show as five %0A.
    const QString encoded = KRGeneralSettingsView::mailtoURL(mail).toString(QUrl::FullyEncoded);
    EXPECT_TRUE(encoded.startsWith(
        QStringLiteral("mailto:support@orvenlab.example?subject=%5BFeedback%5D%5BKelvara%201.2")))
        << encoded.toStdString();
    EXPECT_TRUE(encoded.contains(QStringLiteral("&body=%0A%0A%0A%0A%0A-")));
}

TEST_F(KRGeneralSettingsViewTest, TheInformationRowsOpenTheirPagesAndCheckForUpdates) {
    openPane();
    pane->supportView()->disclosureButton()->click();
    pane->orvenButton()->click();
    EXPECT_EQ(world.urls, (QList<QUrl>{QUrl(KRGeneralSettingsView::kSupportURL),
                                       QUrl(KRGeneralSettingsView::kMakerURL)}));
    EXPECT_TRUE(alerts.empty());
    world.browserWorks = false;
    pane->supportView()->disclosureButton()->click();
    pane->orvenButton()->click();
    ASSERT_EQ(alerts.size(), 2u);
    EXPECT_EQ(alerts[0].style, KRModalAlert::Style::Warning);
    EXPECT_EQ(alerts[0].messageText, openFailed(KRGeneralSettingsView::kSupportURL));
    EXPECT_EQ(alerts[0].informativeText, QStringLiteral("no browser"));
    EXPECT_EQ(alerts[1].messageText, openFailed(KRGeneralSettingsView::kMakerURL));
    pane->checkUpdatesView()->disclosureButton()->click();
    EXPECT_EQ(world.calls, QStringList{"check with sender"});
    EXPECT_TRUE(pane->updaterController());
    EXPECT_TRUE(pane->versionField()->text().startsWith(QStringLiteral("Version ")));
    EXPECT_EQ(pane->orvenField()->text(), QStringLiteral("Made by Orven Lab"));
}

TEST_F(KRGeneralSettingsViewTest, TheDesktopOpenersFailureIsSaidInTheAlertNotOnTheTerminal) {
    QTemporaryDir bin;
    ASSERT_TRUE(bin.isValid());
    const QByteArray path = qgetenv("PATH");
    // PATH now names an empty folder, so the pane cannot find xdg-open there, whatever the host
    // has installed.
    qputenv("PATH", QFile::encodeName(bin.path()));
    KRGeneralSettingsView::Environment environment = world.environment();
    environment.openURL = nullptr;
    environment.runProgram = nullptr;
    pane = KRTwoPhase::make<KRGeneralSettingsView>(environment);

    // No opener at all.
    pane->orvenButton()->click();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].informativeText,
              KRLocalized::format(QStringLiteral("program-missing-alert-message"),
                                  {QStringLiteral("xdg-open")}));

    // One that fails: what it wrote to its standard error is the reason.
    QFile opener(bin.filePath("xdg-open"));
    ASSERT_TRUE(opener.open(QIODevice::WriteOnly));
    opener.write(
        "#!/bin/sh\necho \"xdg-open: no method available for opening '$1'\" >&2\nexit 3\n");
    // Closed before it is run: this writes out the buffer, and Linux refuses to execute a file
    // still open for writing.
    opener.close();
    opener.setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    pane->supportView()->disclosureButton()->click();
    // The result is kept, not asserted here, so that PATH is put back even when the wait fails;
    // ASSERT_TRUE would leave the test at once.
    const bool said = krWaitUntil([&] { return alerts.size() == 2; });
    qputenv("PATH", path);
    ASSERT_TRUE(said);
    EXPECT_EQ(alerts[1].messageText, openFailed(KRGeneralSettingsView::kSupportURL));
    EXPECT_EQ(alerts[1].informativeText,
              QStringLiteral("xdg-open: no method available for opening '%1'")
                  .arg(KRGeneralSettingsView::kSupportURL));
}

int usageEvents(const QString& name) {
    QFile file(KRTelemetrySink::shared().path());
    return file.open(QIODevice::ReadOnly)
               ? int(file.readAll().count(QStringLiteral("\"name\":\"%1\"").arg(name).toUtf8()))
               : 0;
}

// Builds the screen but does not show it: showing logs the screen view and picks the tab, so each
// test decides when that happens. Tracking starts before that, so the event can be counted.
class KRSettingsViewControllerTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(bus.isValid());
        KRDataManager::setupWithAppMode(KRAppModeMain);
        KRAnalyticsHelper::shared().initializeTracking(KRAnalyticsHelper::CrashReporter::Skip);
        auto widget = KRNibRegistry::shared().instantiateController(
            KRSettingsViewController::storyboardName,
            KRSettingsViewController::storyboardIdentifier);
        screen.reset(qobject_cast<KRSettingsViewController*>(widget.release()));
        ASSERT_TRUE(screen);
        screen->resize(900, 660);
        screen->setAttribute(Qt::WA_DontShowOnScreen);
    }

    KRPrivateSessionBus bus;
    std::unique_ptr<KRSettingsViewController> screen;
};

// The sensor pane is larger than its page: adjusted(-3, -7, 3, 3) turns a page of 100 by 100 into
// a frame of 106 by 110 that starts at (-3, -7).
TEST_F(KRSettingsViewControllerTest, ThreeTabsWhosePanesPresentFromTheScreen) {
    QTabWidget* tabs = screen->tabView();
    ASSERT_EQ(tabs->count(), 3);
    EXPECT_EQ(tabs->widget(0), screen->generalTabItem());
    EXPECT_EQ(tabs->widget(1), screen->sensorsTabItem());
    EXPECT_EQ(tabs->widget(2), screen->cpuTabItem());
    EXPECT_EQ(screen->generalTabItem()->objectName(), QStringLiteral("General"));
    EXPECT_EQ(screen->sensorsTabItem()->objectName(), QStringLiteral("Sensors"));
    EXPECT_EQ(screen->cpuTabItem()->objectName(), QStringLiteral("CPU"));
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("General"));
    EXPECT_EQ(tabs->tabText(1), QStringLiteral("Sensors"));
    EXPECT_EQ(tabs->tabText(2), QStringLiteral("CPU"));
    EXPECT_EQ(screen->generalSettingsView()->hostedViewController(), screen.get());
    EXPECT_EQ(screen->sensorSettingsView()->hostedViewController(), screen.get());
    EXPECT_EQ(screen->cpuSettingsView()->hostedViewController(), screen.get());
    screen->show();
    EXPECT_EQ(usageEvents("[Settings] Screen View"), 2) << "one per analytics service";
    // The pane reaches over the tab view's inner margins.
    EXPECT_EQ(screen->sensorSettingsView()->geometry(),
              screen->sensorsTabItem()->rect().adjusted(-3, -7, 3, 3));
}

TEST_F(KRSettingsViewControllerTest, ThePreferredIndexChoosesThePaneAndALanguageChangeTheGeneral) {
    screen->show();
    struct Case {
        qint64 preferred;
        int tab;
    };
    // The rows depend on their order: -1 keeps the current tab, so it gives 1 after 1 and 2 after
    // 3. Both 1 and 2 mean the second tab, 3 the third, and 0, 4 and 7 the first.
    for (const Case& c : {Case{1, 1}, Case{-1, 1}, Case{0, 0}, Case{2, 1}, Case{3, 2}, Case{-1, 2},
                          Case{4, 0}, Case{3, 2}, Case{7, 0}}) {
        // As the main window presets it.
        screen->setProperty("preferredTabIndex", int(c.preferred));
        // setProperty() with a name the class does not declare would only add a dynamic property;
        // the getter shows that the real one was set.
        EXPECT_EQ(screen->preferredTabIndex(), c.preferred);
        // The preferred index is applied when the screen is shown, so it is hidden and shown again
        // for each row.
        screen->hide();
        screen->show();
        EXPECT_EQ(screen->tabView()->currentIndex(), c.tab) << c.preferred;
    }
    screen->setPreferredTabIndex(3);
    screen->updateUI();
    ASSERT_EQ(screen->tabView()->currentIndex(), 2);
    KRDataManager::shared().settingsDataStore()->setCurrentLanguage(QStringLiteral("de"));
    // The language change arrives through the event loop, so the tab is waited for; the preferred
    // index goes back to 0 with it.
    ASSERT_TRUE(krWaitUntil([&] { return screen->tabView()->currentIndex() == 0; }));
    EXPECT_EQ(screen->preferredTabIndex(), 0);
    EXPECT_EQ(screen->tabView()->tabText(0), QStringLiteral("Allgemein"));
}

} // namespace
