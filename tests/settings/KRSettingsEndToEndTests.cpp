/*
 * These tests run the built helper and menu-bar applications as separate processes and check that
 * what a user chooses in the settings screens reaches them. The fixture builds the process-wide
 * data store first, since the tests watch the helper through that store and through distributed
 * notifications. Each test then drives the real widgets inside the test process, shown off screen,
 * and watches for the effect: a panel on a test X display, the pace of the helper's writes,
 * redrawn texts or an alert's title. Effects in another process come late, so they are polled with
 * a time limit, not checked at once.
 */
#include "app/main/KRHotkeyCell.h"
#include "app/main/KRHotkeyViewController.h"
#include "app/main/KRMainViewController.h"
#include "app/main/KRMasterMenuItem.h"
#include "app/main/KRMasterViewController.h"
#include "app/main/KRSettingsViewController.h"
#include "app/main/KRStoryboardExtension.h"
#include "app/main/KRWindowController.h"
#include "app/shell/KRHotkeyManager.h"
#include "core/data/KRDataManager.h"
#include "core/data/KRLocalized.h"
#include "core/data/KRNotificationDataStore.h"
#include "core/data/KRNotificationUtils.h"
#include "core/data/KRPrefData.h"
#include "core/data/KRSensorDataStore.h"
#include "core/data/KRSettingsDataStore.h"
#include "platform/foundation/KRDistributedNotificationCenter.h"
#include "platform/foundation/KRMainQueue.h"
#include "platform/hotkeys/KRHotkeyBinder.h"
#include "platform/ui/KRNibRegistry.h"
#include "tests/data/KRPrivateSessionBus.h"
#include "tests/foundation/KRTestWait.h"
#include "tests/helper/KRTestDisplay.h"
#include "tests/menubar/KRTestNotificationDaemon.h"
#include "tests/menubar/KRTestXScreen.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QToolButton>
#include <gtest/gtest.h>

#include <utility>

namespace {

// The macro is a string literal that the compiler joins to the path after it. kHelper and kMenu
// are built from kApps, so it has to stay defined above them.
const QString kApps = QStringLiteral(KELVARA_BINARY_DIR "/Kelvara.app/Contents/MacOS/");
const QString kHelper = kApps + QStringLiteral("Kelvara Helper.app/Contents/MacOS/Kelvara Helper");
const QString kMenu = kApps + QStringLiteral("Kelvara Menu.app/Contents/MacOS/Kelvara Menu");

// Observer that counts notifications and notes when each came. The tests hold it in a shared
// pointer, so they can read the numbers while it is registered with the center.
class Counter : public KRDistributedNotificationObserver {
public:
    void distributedNotificationReceived(const QString&, const QVariantMap&) override {
        ++count;
        times.append(QDateTime::currentMSecsSinceEpoch());
    }
    // Seconds between the last arrivals.
    QList<double> lastGaps(int count) const {
        // The parameter hides the member of the same name. With arrivals at 0, 2000, 4100 and 6100
        // ms and a count of 2, the loop starts at index 2 and gives 2.1 and 2.0. With fewer than
        // two arrivals the list is empty and a loop over it checks nothing, so callers first wait
        // for enough arrivals.
        QList<double> gaps;
        for (qsizetype i = std::max<qsizetype>(1, times.size() - count); i < times.size(); ++i) {
            gaps.append(double(times.at(i) - times.at(i - 1)) / 1000);
        }
        return gaps;
    }
    int count = 0;
    QList<qint64> times;
};

// The built helper on the main application's store and on a bus and display of the test's own.
class KRSettingsEndToEndTest : public testing::Test {
protected:
    // The bus has to be valid before anything else is set up. A fatal failure here makes the test
    // framework leave out the test body, though TearDown still runs.
    void SetUp() override {
        ASSERT_TRUE(bus.isValid());
        KRDataManager::setupWithAppMode(KRAppModeMain);
        KRDataManager::shared().buildDatabase();
        ASSERT_TRUE(krWaitUntil([] { return KRDataManager::shared().dataSetReady(); }));
    }

    // Runs after a failed or skipped test too, so no application outlives its test. A process that
    // was never started, or that a test has already ended, is NotRunning and is passed over. The
    // others get ten seconds to quit by themselves before they are killed.
    void TearDown() override {
        for (QProcess* process : {&menu, &helper}) {
            if (process->state() != QProcess::NotRunning) {
                process->terminate();
                if (!process->waitForFinished(10000)) {
                    process->kill();
                    process->waitForFinished(5000);
                }
            }
        }
    }

    static void start(QProcess& process, const QString& program,
                      const QProcessEnvironment& environment) {
        // The environment has to be set before start(), which hands it to the new process. Only
        // the error output is forwarded to the test's own; standard output stays in the QProcess.
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(program, {});
        ASSERT_TRUE(process.waitForStarted(10000)) << program.toStdString();
    }

    void startHelper(const QProcessEnvironment& environment) {
        // A started process is not yet a working helper. The wait ends when the store shows a sync
        // start time above 0.
        start(helper, kHelper, environment);
        ASSERT_TRUE(krWaitUntil(
            [] { return KRDataManager::shared().settingsDataStore()->syncStartTime() > 0; },
            std::chrono::seconds(30)));
    }

    // Declared before the processes, so it is constructed before them and destroyed after them.
    KRPrivateSessionBus bus;
    QProcess helper;
    QProcess menu;
};

// The menu-bar application's panels: override-redirect windows of its class on the root.
int openPanels(const KRTestXScreen& screen) {
    int panels = 0;
    for (const auto& window : screen.viewableWindows(QStringLiteral("Kelvara Menu"))) {
        // The comparison adds 0 or 1. An override-redirect window 199 pixels wide is not counted,
        // one of 200 is.
        panels += window.overrideRedirect && window.geometry.width() >= 200;
    }
    return panels;
}

// Follows one shortcut through three processes: the sheet records it, the sender copies it, the
// helper binds it on the test display, and a key press there makes the menu-bar application open
// its panel.
TEST_F(KRSettingsEndToEndTest, AShortcutRecordedInTheHotkeySheetOpensTheMenuBarsSensorPanel) {
    KRTestDisplay display;
    if (!display.isValid()) {
        GTEST_SKIP() << "no Xvfb or xdotool";
    }
    KRDataManager& manager = KRDataManager::shared();
    // The main application's sender, over its own defaults.
    const auto sender = KRHotkeyManager::create({manager.sensorDataStore(),
                                                 manager.settingsDataStore(),
                                                 manager.prefData(),
                                                 nullptr,
                                                 nullptr,
                                                 {}});
    // The sender stays in scope until the test ends, because it has to copy the shortcut that is
    // recorded further down.
    sender->setupSender();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Both applications get the test's X display and the xcb platform, whatever platform the test
    // process itself runs on. The keys sent and the windows looked for below are on that same
    // display.
    environment.insert(QStringLiteral("DISPLAY"), display.name());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    startHelper(environment);
    start(menu, kMenu, environment);
    KRTestXScreen screen(display.name());
    ASSERT_TRUE(screen.isValid());
    // Without a tray the status items sit in a strip along the top of the screen.
    ASSERT_TRUE(krWaitUntil([&] {
        // A window exactly 22 pixels high is taken for the strip. Its presence shows that the
        // menu-bar application has its items up, so that finding no panel next means something.
        for (const auto& window : screen.viewableWindows(QStringLiteral("Kelvara Menu"))) {
            if (window.geometry.height() == 22) {
                return true;
            }
        }
        return false;
    }));
    EXPECT_EQ(openPanels(screen), 0);

    // Registered before the first key press, so that no request to open the panel is missed.
    const auto opened = std::make_shared<Counter>();
    KRDistributedNotificationCenter::defaultCenter().addObserver(
        opened, KRHotkeyManager::kSensorMenuShouldOpenPopupNotification);

    auto widget = KRNibRegistry::shared().instantiateController(
        KRHotkeyViewController::storyboardName, KRHotkeyViewController::storyboardIdentifier);
    auto* sheet = qobject_cast<KRHotkeyViewController*>(widget.get());
    ASSERT_TRUE(sheet);
    // The probe looks at the display on which the helper binds its shortcuts. The refusal at the
    // end of the test depends on this: on another display the shortcut would seem free.
    sheet->setShortcutProbe(std::make_shared<KRHotkeyBinder>(display.name()));
    QList<KRHotkeyItem> items;
    // The sheet gets the items of category 0 in the store's order. Row 0 has to be the hotkey that
    // opens the sensor panel, which the assertion below makes sure of before anything is recorded.
    for (const KRHotkeyItem& item : manager.settingsDataStore()->hotkeyItems()) {
        if (item.categoryType() == 0) {
            items.append(item);
        }
    }
    sheet->setHotkeyItems(items);
    sheet->updateUI();
    // With this attribute show() still lays out the widgets and sends the show events, but no
    // window appears.
    sheet->setAttribute(Qt::WA_DontShowOnScreen);
    sheet->show();
    KRHotkeyCell* cell = sheet->cellForRow(0);
    ASSERT_EQ(cell->hotkeyItem().key(), KRHotkeyManager::kOpenCloseMenuKey);

    // The user records Ctrl+Alt+K for the sensor panel.
    KRShortcutRecorder& recorder = *cell->shortcutView();
    recorder.startRecording();
    // sendEvent delivers at once, so the text can be checked on the next line. It does not take
    // ownership of the event either, so the same object serves again for the second recorder.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_K, Qt::ControlModifier | Qt::AltModifier);
    QApplication::sendEvent(&recorder, &press);
    ASSERT_EQ(recorder.shortcutText(), QStringLiteral("Ctrl+Alt+K"));
    EXPECT_TRUE(cell->messageField()->isHidden());

    // The helper rebinds once the sender has copied the shortcut; then a press reaches it, and
    // the menu-bar application opens its sensor panel.
    ASSERT_TRUE(krWaitUntil(
        [&] {
            // The test cannot see when the helper has bound the shortcut, so each round presses it
            // again; presses before that have no effect. The 300 ms let the notification arrive
            // before another press is sent.
            display.sendKeys(QStringLiteral("ctrl+alt+k"));
            KRMainQueue::drainFor(std::chrono::milliseconds(300));
            return opened->count > 0;
        },
        std::chrono::seconds(30)));
    EXPECT_TRUE(krWaitUntil([&] { return openPanels(screen) == 1; }));
    // The recorded text is also in the main application's defaults, under the hotkey's own key.
    EXPECT_EQ(manager.prefData()->stringForKey(KRHotkeyManager::kOpenCloseMenuKey),
              QStringLiteral("Ctrl+Alt+K"));

    // The helper holds the shortcut now: recording it for another hotkey is refused.
    KRShortcutRecorder& other = *sheet->cellForRow(1)->shortcutView();
    other.startRecording();
    QApplication::sendEvent(&other, &press);
    EXPECT_TRUE(other.shortcutText().isNull());
    EXPECT_FALSE(sheet->cellForRow(1)->messageField()->isHidden());
}

// The store's write after every sample of the helper tells its pace.
TEST_F(KRSettingsEndToEndTest, TheUpdateFrequencyChosenInTheGeneralPaneRetimesTheRunningHelper) {
    // Registered before the helper starts, so its first write counts. Four writes make three gaps,
    // of which the last two are judged; the first, nearest to the start, is left out. The limit of
    // 3.5 s lets a 2 s pace through and stops one of 5 s.
    const auto writes = std::make_shared<Counter>();
    KRDistributedNotificationCenter::defaultCenter().addObserver(
        writes, KRSensorDataStore::kDataDidWriteNotification);
    startHelper(QProcessEnvironment::systemEnvironment());
    ASSERT_TRUE(krWaitUntil([&] { return writes->count >= 4; }, std::chrono::seconds(30)));
    for (const double gap : writes->lastGaps(2)) {
        EXPECT_LT(gap, 3.5) << "every 2 s at first";
    }

    auto widget = KRNibRegistry::shared().instantiateController(
        KRSettingsViewController::storyboardName, KRSettingsViewController::storyboardIdentifier);
    auto* screen = qobject_cast<KRSettingsViewController*>(widget.get());
    ASSERT_TRUE(screen);
    screen->resize(900, 660);
    screen->setAttribute(Qt::WA_DontShowOnScreen);
    screen->show();
    KRSegmentedControl* frequency =
        screen->generalSettingsView()->updateFrequencyView()->valueSegmentedControl();
    // The buttons come in the order of the control's children, so index 1 is the middle one of the
    // three.
    const auto segments = frequency->findChildren<QToolButton*>();
    ASSERT_EQ(segments.size(), 3);
    // Medium: every 5 s.
    segments.at(1)->click();
    // The store in this process holds the new interval at once. The running helper has to follow
    // without a restart, which the rest of the test measures.
    EXPECT_EQ(KRDataManager::shared().settingsDataStore()->updateInterval(), 5);
    // The change can fall in the middle of an interval, so the first gaps after it are not judged.
    // With 4 writes before, the test waits for 8 and takes the gaps between the sixth, seventh and
    // eighth. Four writes at 5 s need about 20 s, well inside the limit.
    const int before = writes->count;
    ASSERT_TRUE(krWaitUntil([&] { return writes->count >= before + 4; }, std::chrono::seconds(60)));
    for (const double gap : writes->lastGaps(2)) {
        EXPECT_GT(gap, 4.0) << "every 5 s after the change";
        EXPECT_LT(gap, 7.0);
    }
}

// Every label of the window.
QStringList shownTexts(const QWidget& window) {
    QStringList texts;
    // The search goes through all levels and also finds labels on panes that are not in front. Tab
    // titles are not labels, so tests read them from the tab view.
    for (const QLabel* label : window.findChildren<QLabel*>()) {
        texts.append(label->text());
    }
    return texts;
}

TEST_F(KRSettingsEndToEndTest, TheSidebarItemChosenBeforeSettingsChoosesItsPane) {
    std::unique_ptr<QWidget> made = KRStoryboardExtension::main().newControllerWithId(
        KRWindowController::kStoryboardIdentifier);
    auto* window = qobject_cast<KRWindowController*>(made.get());
    ASSERT_TRUE(window);
    window->setAttribute(Qt::WA_DontShowOnScreen);
    window->show();
    KRMasterViewController* sidebar = window->contentViewController()->masterViewController();
    auto* screen = qobject_cast<KRSettingsViewController*>(
        window->contentViewController()->settingsViewController());
    ASSERT_TRUE(screen);
    // The item selected before Settings and the index of the tab that should then be in front.
    struct Case {
        unsigned before;
        int tab;
    };
    for (const Case& c :
         {Case{KRMasterMenuItem::TypeSensors, KRSettingsViewController::kSensorsTab},
          Case{KRMasterMenuItem::TypeCPU, KRSettingsViewController::kCPUTab},
          Case{KRMasterMenuItem::TypeFan, KRSettingsViewController::kSensorsTab},
          Case{KRMasterMenuItem::TypeLog, KRSettingsViewController::kGeneralTab},
          Case{KRMasterMenuItem::TypeNotifications, KRSettingsViewController::kGeneralTab}}) {
        // All cases use one window, so a tab left by the case before must not stay. After the CPU
        // case, for example, the fan item has to move the screen from the CPU tab to the sensors
        // tab. Log and notifications both lead to the general tab.
        sidebar->selectAtMenuType(c.before);
        sidebar->selectAtMenuType(KRMasterMenuItem::TypeSettings);
        ASSERT_EQ(window->contentViewController()->shownViewController(), screen);
        EXPECT_EQ(screen->tabView()->currentIndex(), c.tab) << c.before;
    }
}

// The main window, shown off screen, on its settings screen.
std::unique_ptr<QWidget> showSettings(KRSettingsViewController*& screen) {
    // The caller has to keep the returned window, since the screen handed back through the
    // parameter belongs to it.
    std::unique_ptr<QWidget> made = KRStoryboardExtension::main().newControllerWithId(
        KRWindowController::kStoryboardIdentifier);
    // Cleared first, so that a window of the wrong type leaves null and the caller's one check on
    // the screen covers every failure.
    screen = nullptr;
    if (auto* window = qobject_cast<KRWindowController*>(made.get())) {
        window->setAttribute(Qt::WA_DontShowOnScreen);
        window->show();
        KRMainViewController* main = window->contentViewController();
        main->masterViewController()->selectAtMenuType(KRMasterMenuItem::TypeSettings);
        screen = qobject_cast<KRSettingsViewController*>(main->settingsViewController());
        // A settings screen that exists but is not the one shown counts as a failure.
        if (screen && main->shownViewController() != screen) {
            screen = nullptr;
        }
    }
    return made;
}

// The user picks the language by its English name in the general pane.
bool chooseLanguage(KRSettingsViewController& screen, const QString& name) {
    KRPopUpSettingItemView* language = screen.generalSettingsView()->languageView();
    // The position in values() is used as the index in the pop-up button, so both have to list the
    // languages in the same order. An unknown name gives -1, and nothing is changed.
    const int index = int(language->values().indexOf(name));
    if (index < 0) {
        return false;
    }
    language->valuePopUpButton()->setCurrentIndex(index);
    // Qt emits activated only when a user picks an entry, not for setCurrentIndex, so the signal
    // is sent by hand.
    emit language->valuePopUpButton()->activated(index);
    return true;
}

TEST_F(KRSettingsEndToEndTest, ALanguageChosenInTheGeneralPaneRedrawsTheOpenWindow) {
    KRSettingsViewController* screen = nullptr;
    const std::unique_ptr<QWidget> window = showSettings(screen);
    ASSERT_TRUE(screen);
    // Shows that the English label is there at first; without this, its absence at the end would
    // prove nothing.
    EXPECT_TRUE(shownTexts(*window).contains(QStringLiteral("Language")));

    ASSERT_TRUE(chooseLanguage(*screen, QStringLiteral("Japanese")));

    ASSERT_TRUE(
        krWaitUntil([&] { return screen->tabView()->tabText(0) == QStringLiteral("一般"); }));
    // Read after the first tab has its new title, so the list holds the redrawn texts.
    const QStringList texts = shownTexts(*window);
    for (const char* japaneseText : {"言語", "温度の単位", "センサー"}) {
        EXPECT_TRUE(texts.contains(QString::fromUtf8(japaneseText))) << japaneseText;
    }
    // The old texts have to be gone, not merely joined by the new ones, and the pane in front
    // stays the same.
    EXPECT_FALSE(texts.contains(QStringLiteral("Language")));
    EXPECT_FALSE(texts.contains(QStringLiteral("Temperature Unit")));
    EXPECT_EQ(screen->tabView()->currentIndex(), KRSettingsViewController::kGeneralTab);
}

// Where the menu-bar application's open panel is; empty while none is open.
QRect openPanel(const KRTestXScreen& screen) {
    for (const auto& window : screen.viewableWindows(QStringLiteral("Kelvara Menu"))) {
        if (window.overrideRedirect && window.geometry.width() >= 200) {
            return window.geometry;
        }
    }
    return QRect();
}

// The menu-bar application's sensor panel, opened as the main application opens it, once it
// has taken its size.
QRect openSensorPanel(const KRTestXScreen& screen) {
    // The request travels as a notification, so the panel appears some time later. If none does,
    // the empty rectangle tells the caller.
    KRNotificationUtils::postGlobalNotification(
        KRHotkeyManager::kSensorMenuShouldOpenPopupNotification);
    if (!krWaitUntil([&] { return openPanel(screen).isValid(); })) {
        return QRect();
    }
    QRect last;
    krWaitUntil([&] {
        KRMainQueue::drainFor(std::chrono::milliseconds(500));
        const QRect now = openPanel(screen);
        // exchange stores the new geometry and returns the one before, so this holds when two
        // looks 500 ms apart agree and the panel is at least 200 high. Heights of 150, 420 and 420
        // end the wait at the third look. If the size never settles, the last one seen is
        // returned.
        return std::exchange(last, now) == now && now.height() >= 200;
    });
    return last;
}

TEST_F(KRSettingsEndToEndTest, ALanguageChosenInTheMainWindowShowsInTheOpenPanelAndTheNextAlert) {
    KRTestDisplay display;
    if (!display.isValid() || QStandardPaths::findExecutable(QStringLiteral("dunst")).isEmpty()) {
        GTEST_SKIP() << "no Xvfb, xdotool or dunst";
    }
    // The notification daemon has to serve before the helper starts, or the first alert would have
    // nowhere to go.
    KRNotificationDaemon daemon(display.name());
    ASSERT_TRUE(daemon.waitUntilServing());
    KRDataManager& manager = KRDataManager::shared();
    // Set explicitly, so the test starts in English whatever language the store held before.
    manager.settingsDataStore()->setCurrentLanguage(QStringLiteral("en"));
    // value(0) gives an empty pointer when there are no sensors, which the next line catches
    // before it is dereferenced.
    const auto sensor = manager.sensorDataStore()->tempSensors().value(0);
    ASSERT_TRUE(sensor);
    manager.notificationDataStore()->setNotifications(QList{krRuleDueAtEverySample(*sensor)});

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display.name());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    start(menu, kMenu, environment);
    startHelper(environment);
    const QString englishTitle =
        KRLocalized::string(QStringLiteral("overheat-notification-title"), QStringLiteral("en"));
    ASSERT_TRUE(
        krWaitUntil([] { return KRNotificationDaemon::count(QStringLiteral("displayed")) > 0; },
                    std::chrono::seconds(60)));
    // Closing the alert moves it into the daemon's history, where its title can be read.
    ASSERT_TRUE(KRNotificationDaemon::control({QStringLiteral("close-all")}));
    ASSERT_TRUE(krWaitUntil([] { return !KRNotificationDaemon::historySummaries().isEmpty(); }));
    EXPECT_EQ(KRNotificationDaemon::historySummaries().first(), englishTitle);

    // Without samples the open panel shows the same picture until its texts change.
    helper.terminate();
    // The helper has to be fully gone before the same QProcess can start it again further down.
    ASSERT_TRUE(helper.waitForFinished(10000));
    KRTestXScreen screen(display.name());
    ASSERT_TRUE(screen.isValid());
    const QRect panel = openSensorPanel(screen);
    ASSERT_TRUE(panel.isValid());
    // A control for the comparison below: after 1.5 s to settle, two pictures 2.5 s apart have to
    // be equal. Only then can a later difference be put down to the language.
    KRMainQueue::drainFor(std::chrono::milliseconds(1500));
    const QImage english = screen.grab(panel);
    KRMainQueue::drainFor(std::chrono::milliseconds(2500));
    ASSERT_EQ(screen.grab(panel), english) << "the panel changes without a language change";

    KRSettingsViewController* settings = nullptr;
    const std::unique_ptr<QWidget> window = showSettings(settings);
    ASSERT_TRUE(settings);
    ASSERT_TRUE(chooseLanguage(*settings, QStringLiteral("Japanese")));

    // The open panel redraws its texts in Japanese.
    const bool redrawn = krWaitUntil([&] { return screen.grab(panel) != english; });
    // The outcome is kept and checked only after both pictures are saved, so they are there to
    // look at when the redraw fails. The pause lets the panel finish drawing before the second
    // picture.
    KRMainQueue::drainFor(std::chrono::milliseconds(500));
    const QString folder = QStringLiteral(KELVARA_BINARY_DIR "/menubar-screens");
    QDir().mkpath(folder);
    EXPECT_TRUE(english.save(folder + QStringLiteral("/e2e-language-panel-before.png")));
    EXPECT_TRUE(screen.grab(panel).save(folder + QStringLiteral("/e2e-language-panel-after.png")));
    EXPECT_TRUE(redrawn);

    // The next alert is in Japanese.
    startHelper(environment);
    ASSERT_TRUE(
        krWaitUntil([] { return KRNotificationDaemon::count(QStringLiteral("displayed")) > 0; },
                    std::chrono::seconds(60)));
    ASSERT_TRUE(KRNotificationDaemon::control({QStringLiteral("close-all")}));
    // The English alert is still in the history, so two entries mean that the new one has arrived.
    // The daemon lists the latest first.
    ASSERT_TRUE(krWaitUntil([] { return KRNotificationDaemon::historySummaries().size() >= 2; }));
    EXPECT_EQ(
        KRNotificationDaemon::historySummaries().first(),
        KRLocalized::string(QStringLiteral("overheat-notification-title"), QStringLiteral("ja")));
}

} // namespace
