#include "app/main/KRHotkeyCell.h"
#include "app/main/KRHotkeyViewController.h"
#include "app/shell/KRHotkeyManager.h"
#include "core/data/KRDataManager.h"
#include "core/data/KRPrefData.h"
#include "core/data/KRSettingsDataStore.h"
#include "platform/foundation/KRDistributedNotificationCenter.h"
#include "platform/foundation/KRMainQueue.h"
#include "platform/hotkeys/KRHotkeyBinder.h"
#include "platform/ui/KRNibRegistry.h"
#include "tests/data/KRPrivateSessionBus.h"
#include "tests/foundation/KRTestWait.h"
#include "tests/helper/KRTestDisplay.h"

#include <QtCore/QProcess>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <gtest/gtest.h>

namespace {

const QString kHelper =
    QStringLiteral(KELVARA_BINARY_DIR
                   "/Kelvara.app/Contents/MacOS/Kelvara Helper.app/Contents/MacOS/Kelvara Helper");

class Counter : public KRDistributedNotificationObserver {
public:
    void distributedNotificationReceived(const QString&, const QVariantMap&) override { ++count; }
    int count = 0;
};

// The built helper on the main application's store and on a bus and display of the test's own.
class KRSettingsEndToEndTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(bus.isValid());
        KRDataManager::setupWithAppMode(KRAppModeMain);
        KRDataManager::shared().buildDatabase();
        ASSERT_TRUE(krWaitUntil([] { return KRDataManager::shared().dataSetReady(); }));
    }

    void TearDown() override {
        if (helper.state() != QProcess::NotRunning) {
            helper.terminate();
            if (!helper.waitForFinished(10000)) {
                helper.kill();
                helper.waitForFinished(5000);
            }
        }
    }

    void startHelper(const QProcessEnvironment& environment) {
        helper.setProcessEnvironment(environment);
        helper.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        helper.start(kHelper, {});
        ASSERT_TRUE(helper.waitForStarted(10000));
        ASSERT_TRUE(krWaitUntil(
            [] { return KRDataManager::shared().settingsDataStore()->syncStartTime() > 0; },
            std::chrono::seconds(30)));
    }

    KRPrivateSessionBus bus;
    QProcess helper;
};

TEST_F(KRSettingsEndToEndTest, AShortcutRecordedInTheHotkeySheetWorksInTheRunningHelper) {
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
    sender->setupSender();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display.name());
    startHelper(environment);

    const auto opened = std::make_shared<Counter>();
    KRDistributedNotificationCenter::defaultCenter().addObserver(
        opened, KRHotkeyManager::kSensorMenuShouldOpenPopupNotification);

    auto widget = KRNibRegistry::shared().instantiateController(
        KRHotkeyViewController::storyboardName, KRHotkeyViewController::storyboardIdentifier);
    auto* sheet = qobject_cast<KRHotkeyViewController*>(widget.get());
    ASSERT_TRUE(sheet);
    sheet->setShortcutProbe(std::make_shared<KRHotkeyBinder>(display.name()));
    QList<KRHotkeyItem> items;
    for (const KRHotkeyItem& item : manager.settingsDataStore()->hotkeyItems()) {
        if (item.categoryType() == 0) {
            items.append(item);
        }
    }
    sheet->setHotkeyItems(items);
    sheet->updateUI();
    sheet->setAttribute(Qt::WA_DontShowOnScreen);
    sheet->show();
    KRHotkeyCell* cell = sheet->cellForRow(0);
    ASSERT_EQ(cell->hotkeyItem().key(), KRHotkeyManager::kOpenCloseMenuKey);

    // The user records Ctrl+Alt+K for the sensor panel.
    KRShortcutRecorder& recorder = *cell->shortcutView();
    recorder.startRecording();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_K, Qt::ControlModifier | Qt::AltModifier);
    QApplication::sendEvent(&recorder, &press);
    ASSERT_EQ(recorder.shortcutText(), QStringLiteral("Ctrl+Alt+K"));
    EXPECT_TRUE(cell->messageField()->isHidden());

    // The helper rebinds once the sender has copied the shortcut; then a press reaches it.
    ASSERT_TRUE(krWaitUntil(
        [&] {
            display.sendKeys(QStringLiteral("ctrl+alt+k"));
            KRMainQueue::drainFor(std::chrono::milliseconds(300));
            return opened->count > 0;
        },
        std::chrono::seconds(30)));
    EXPECT_EQ(manager.prefData()->stringForKey(KRHotkeyManager::kOpenCloseMenuKey),
              QStringLiteral("Ctrl+Alt+K"));

    // The helper holds the shortcut now: recording it for another hotkey is refused.
    KRShortcutRecorder& other = *sheet->cellForRow(1)->shortcutView();
    other.startRecording();
    QApplication::sendEvent(&other, &press);
    EXPECT_TRUE(other.shortcutText().isNull());
    EXPECT_FALSE(sheet->cellForRow(1)->messageField()->isHidden());
}

} // namespace
