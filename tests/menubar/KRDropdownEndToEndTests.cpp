// The sensor panel in this process, as the menu-bar application has it, with the built main
// application and helper on an X server and a session bus of this test alone.
#include "app/screens/KRFanControlView.h"
#include "core/data/KRAppLauncher.h"
#include "core/data/KRDataManager.h"
#include "core/data/KRFanSetEntity.h"
#include "core/data/KRSensorDataStore.h"
#include "core/data/KRSensorEntity.h"
#include "core/data/KRSettingsDataStore.h"
#include "core/sensing/KRPermissionHelper.h"
#include "menubar/KRFanControlCell.h"
#include "menubar/KRSensorDropdownViewController.h"
#include "platform/foundation/KRBundle.h"
#include "platform/foundation/KRWorkspace.h"
#include "platform/ui/KRNibRegistry.h"
#include "tests/data/KRPrivateSessionBus.h"
#include "tests/foundation/KRTestWait.h"
#include "tests/helper/KRTestDisplay.h"
#include "tests/iokit/KRTestSimulatedFan.h"
#include "tests/menubar/KRTestXScreen.h"

#include <QtCore/QDir>
#include <QtCore/QProcess>
#include <QtWidgets/QComboBox>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>

using namespace std::chrono_literals;

namespace {

const QString kMainBundle = QStringLiteral(KELVARA_BINARY_DIR "/Kelvara.app");
const QString kHelper =
    kMainBundle + QStringLiteral("/Contents/MacOS/Kelvara Helper.app/Contents/MacOS/"
                                 "Kelvara Helper");
const QString kBuildDatabase =
    QStringLiteral(KELVARA_BINARY_DIR "/tools/build-database/kelvara-build-database");

class KRDropdownEndToEndTest : public testing::Test {
protected:
    void SetUp() override {
        if (geteuid() != 0) {
            GTEST_SKIP() << "installing the SMC tool with its owner and mode needs root";
        }
        ASSERT_TRUE(bus.isValid());
        QProcess build;
        build.start(kBuildDatabase, {});
        ASSERT_TRUE(build.waitForFinished(60000));
        ASSERT_EQ(build.exitCode(), 0) << build.readAllStandardError().toStdString();
        KRDataManager::setupWithAppMode(KRAppModeMenuBar);
        // The panel tests the permission; installing the tool is the main application's.
        bool granted = false;
        bool answered = false;
        KRPermissionHelper::requestSMCPermissionWithCompletionHandler(
            [&](bool ok, const std::optional<KRError>&) {
                granted = ok;
                answered = true;
            });
        ASSERT_TRUE(krWaitUntil([&] { return answered; }));
        ASSERT_TRUE(granted);
        KRNibRegistry::shared().setUsesMenuVariants(true);
    }

    void TearDown() override {
        KRNibRegistry::shared().setUsesMenuVariants(false);
        for (const QString& identifier :
             {KRAppLauncher::mainAppBundleIdentifier, KRAppLauncher::menuAppBundleIdentifier,
              KRAppLauncher::helperAppBundleIdentifier}) {
            KRAppLauncher::terminateApp(identifier, true, nullptr);
        }
    }

    // The panel as its status item opens it, over the data manager's stores.
    static std::unique_ptr<KRSensorDropdownViewController> openPanel() {
        std::unique_ptr<QWidget> controller = KRNibRegistry::shared().instantiateController(
            KRSensorDropdownViewController::kStoryboardName,
            KRSensorDropdownViewController::kIdentifier);
        std::unique_ptr<KRSensorDropdownViewController> panel(
            qobject_cast<KRSensorDropdownViewController*>(controller.release()));
        if (panel) {
            panel->updateUI();
        }
        return panel;
    }

    static QComboBox* modePopUp(const KRSensorDropdownViewController& panel) {
        for (QWidget* item : panel.collectionView()->items()) {
            if (auto* fans = qobject_cast<KRFanControlCell*>(item)) {
                return fans->fanControlView()->fanControlModeButton();
            }
        }
        return nullptr;
    }

    static void choose(QComboBox& popUp, int index) {
        popUp.setCurrentIndex(index);
        emit popUp.activated(index);
    }

    KRPrivateSessionBus bus;
};

TEST_F(KRDropdownEndToEndTest, AFanSetChosenInThePanelDrivesTheSimulatedFanThroughTheHelper) {
    KRSensorDataStore& store = *KRDataManager::shared().sensorDataStore();
    const auto fans = store.fanSensors();
    ASSERT_FALSE(fans.isEmpty());
    // The first fan's top speed, which no processor load outruns.
    const int top = int(fans.first()->maxValue());
    const auto sets = store.allFanSets();
    ASSERT_EQ(sets.size(), 1);
    auto full = store.createFanSetWithName(QStringLiteral("Full"), {{fans.first()->key(), top}});
    full->setCreated(sets.first()->created().addSecs(1));
    store.save();

    QProcess helper;
    helper.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    helper.start(kHelper, {});
    ASSERT_TRUE(helper.waitForStarted(10000));
    ASSERT_TRUE(krWaitUntil(
        [&] { return KRDataManager::shared().settingsDataStore()->syncStartTime() > 0; }));

    const auto panel = openPanel();
    ASSERT_TRUE(panel);
    QComboBox* popUp = modePopUp(*panel);
    ASSERT_TRUE(popUp);
    ASSERT_EQ(popUp->itemText(3), QStringLiteral("Full"));
    choose(*popUp, 3);
    EXPECT_EQ(store.fanControlMode(), KRSensorDataStore::FanControlManual);
    EXPECT_EQ(store.manualFanSetId(), full->identifier());

    // The helper hears of it, writes the set through the tool, and the fan spins up to it.
    EXPECT_TRUE(krWaitUntil(
        [&] {
            const KRFanState::Fan state = krSimulatedFirstFan();
            return state.forced ? state.target == top : state.minimum == top;
        },
        10s));
    // The panel shows the set the fans are in.
    EXPECT_TRUE(krWaitUntil([&] {
        QComboBox* now = modePopUp(*panel);
        return now && now->currentIndex() == 3;
    }));

    helper.terminate();
    ASSERT_TRUE(helper.waitForFinished(10000));
}

TEST_F(KRDropdownEndToEndTest, AutomaticBoostWithoutAConditionOpensTheRulesEditorOfTheMainApp) {
    KRTestDisplay display;
    if (!display.isValid()) {
        GTEST_SKIP() << "no Xvfb or xdotool";
    }
    KRTestXScreen screen(display.name());
    ASSERT_TRUE(screen.isValid());
    // The applications this process starts show on the test's X server, and the main one is
    // found by its identifier where it was built.
    qputenv("DISPLAY", display.name().toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "xcb");
    KRWorkspace::registerApplication(KRBundle(kMainBundle));
    ASSERT_FALSE(KRWorkspace::isRunning(KRAppLauncher::mainAppBundleIdentifier));
    KRSensorDataStore& store = *KRDataManager::shared().sensorDataStore();
    ASSERT_TRUE(store.allFanConditions().isEmpty());

    const auto panel = openPanel();
    ASSERT_TRUE(panel);
    QComboBox* popUp = modePopUp(*panel);
    ASSERT_TRUE(popUp);
    choose(*popUp, popUp->count() - 1);
    EXPECT_EQ(store.fanControlMode(), KRSensorDataStore::FanControlSystem);
    EXPECT_EQ(modePopUp(*panel)->currentIndex(), 0);

    // The main application starts with the link and, once its data set is ready, opens the
    // rules editor over its window.
    const auto windows = [&] {
        QList<KRTestXScreen::Window> found = screen.viewableWindows(QStringLiteral("Kelvara"));
        found.removeIf([](const auto& w) { return w.overrideRedirect; });
        return found;
    };
    ASSERT_TRUE(krWaitUntil([&] { return windows().size() == 2; }, 120s))
        << windows().size() << " windows";
    const QString folder = QStringLiteral(KELVARA_BINARY_DIR "/menubar-screens");
    QDir().mkpath(folder);
    const auto editor = windows().last();
    KRMainQueue::drainFor(500ms);
    EXPECT_TRUE(screen.grab(editor.geometry).save(folder + "/e2e-rules-editor-auto-boost.png"));

    // It is the editor for automatic boost: saving it without a condition is refused with an
    // alert, where the manual mode's would have closed it. Its save button stands in its
    // lower right corner.
    const QPoint save(editor.geometry.width() - 60, editor.geometry.height() - 28);
    ASSERT_TRUE(krWaitUntil([&] {
        QProcess tool;
        tool.start("xdotool", {"mousemove", "--window", QString::number(editor.id),
                               QString::number(save.x()), QString::number(save.y()), "click", "1"});
        tool.waitForFinished(10000);
        return krWaitUntil([&] { return windows().size() == 3; }, 3s);
    }));
    KRMainQueue::drainFor(500ms);
    EXPECT_TRUE(screen.grab(windows().last().geometry)
                    .save(folder + "/e2e-rules-editor-auto-boost-alert.png"));
    EXPECT_EQ(store.fanControlMode(), KRSensorDataStore::FanControlSystem);
}

} // namespace
