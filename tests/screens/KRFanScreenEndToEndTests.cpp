/*
 * Follows one choice on the fan screen through the running system and back. The screen stores the
 * mode and set, a separate helper process picks them up and writes them through the SMC tool, a
 * simulated fan responds, and the helper's samples return to the open screen. These steps cross
 * process borders, so the test polls for their results with time limits. The order matters: the
 * bus and database come first, then the helper, then the screen.
 */
#include "app/screens/KRFanDetailViewController.h"
#include "app/screens/KRFanSetDetailCellView.h"
#include "app/screens/KRSensorCellView.h"
#include "core/data/KRDataManager.h"
#include "core/data/KRFanSetEntity.h"
#include "core/data/KRSensorDataStore.h"
#include "core/data/KRSensorEntity.h"
#include "core/data/KRSensorFormatter.h"
#include "core/data/KRSettingsDataStore.h"
#include "core/sensing/KRPermissionHelper.h"
#include "platform/ui/KRNibRegistry.h"
#include "tests/data/KRPrivateSessionBus.h"
#include "tests/foundation/KRTestWait.h"
#include "tests/iokit/KRTestSimulatedFan.h"

#include <QtCore/QProcess>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// The build directory macro must be a string literal, because it is joined to the rest of the path
// at compile time. The helper's bundle lies inside the main app's bundle.
const QString kHelper =
    QStringLiteral(KELVARA_BINARY_DIR
                   "/Kelvara.app/Contents/MacOS/Kelvara Helper.app/Contents/MacOS/Kelvara Helper");

TEST(KRFanScreenEndToEnd, AFanSetChosenOnTheFanScreenDrivesTheSimulatedFan) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "installing the SMC tool with its owner and mode needs root";
    }
    // Created before the manager and the helper, and destroyed after the helper's process object.
    KRPrivateSessionBus bus;
    ASSERT_TRUE(bus.isValid());
    KRDataManager::setupWithAppMode(KRAppModeMain);
    KRDataManager& manager = KRDataManager::shared();
    manager.buildDatabase();
    // The data may become ready after the build call has returned, so the test waits before
    // reading any sensors.
    ASSERT_TRUE(krWaitUntil([&] { return manager.dataSetReady(); }));
    KRSensorDataStore& store = *manager.sensorDataStore();
    const auto fans = store.fanSensors();
    ASSERT_FALSE(fans.isEmpty());
    const auto fan = fans.first();
    // The fan's top speed, which no processor load outruns.
    const int top = int(fan->maxValue());
    const auto sets = store.allFanSets();
    ASSERT_EQ(sets.size(), 1);
    auto full = store.createFanSetWithName(QStringLiteral("Full"), {{fan->key(), top}});
    // One second later than the existing set, so that the order by creation puts "Full" second.
    // After System and a separator that is item 3, which is checked below.
    full->setCreated(sets.first()->created().addSecs(1));
    store.save();
    // The permission must still be missing, or the choice below would not exercise the
    // installation step.
    ASSERT_FALSE(KRPermissionHelper::isSMCPermissionGranted());

    QProcess helper;
    helper.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    helper.start(kHelper, {});
    ASSERT_TRUE(helper.waitForStarted(10000));
    // A started process is not yet a working helper; a sync start time in the settings is the sign
    // the test waits for.
    ASSERT_TRUE(krWaitUntil([&] { return manager.settingsDataStore()->syncStartTime() > 0; }));

    auto widget = KRNibRegistry::shared().instantiateController(
        KRFanDetailViewController::storyboardName, KRFanDetailViewController::storyboardIdentifier);
    // Borrowed from widget, which keeps ownership until the test ends.
    auto* screen = qobject_cast<KRFanDetailViewController*>(widget.get());
    ASSERT_TRUE(screen);
    screen->resize(960, 660);
    screen->setAttribute(Qt::WA_DontShowOnScreen);
    screen->show();
    KRFanControlView* panel = screen->fanDetailView()->fanControlView();
    QComboBox* popUp = panel->fanControlModeButton();
    ASSERT_EQ(popUp->itemText(3), QStringLiteral("Full"));

    // The user's choice; the permission step installs the tool (as root, without a prompt).
    popUp->setCurrentIndex(3);
    emit popUp->activated(3);
    ASSERT_TRUE(
        krWaitUntil([&] { return store.fanControlMode() == KRSensorDataStore::FanControlManual; }));
    EXPECT_TRUE(KRPermissionHelper::isSMCPermissionGranted());
    EXPECT_EQ(store.manualFanSetId(), full->identifier());
    // The panel shows the chosen set's speeds at the latest on its redraw a second after the
    // should-update notification.
    EXPECT_TRUE(krWaitUntil([&] {
        // Looked up on each poll, since a redraw may replace the row. The " (" after the number
        // keeps a longer number with the same leading digits from matching.
        auto* row = panel->fanControlTableView()->cellForRow<KRFanSetDetailCellView>(0);
        return row && row->speedTextField()->text().startsWith(QString::number(top) + " (");
    }));

    // The helper writes the set through the tool, and the fan spins up to it.
    EXPECT_TRUE(krWaitUntil(
        [&] {
            // The speed can arrive in two ways: a forced fan gets it as its target, an unforced
            // one as its minimum.
            const KRFanState::Fan state = krSimulatedFirstFan();
            return state.forced ? state.target == top : state.minimum == top;
        },
        std::chrono::seconds(10)));
    // The helper's samples reach the open screen.
    KRSensorListView* list = screen->fanDetailView()->sensorListView();
    EXPECT_TRUE(krWaitUntil(
        [&] {
            KRSensorCellView* cell = list->cellForRow(0);
            // Both ends are compared: the entity must hold the top speed, and the cell must show
            // the text the formatter makes of that same entity.
            return int(fan->value()) == top && cell &&
                   cell->valueField()->text() == KRSensorFormatter::tidyStringValueFromSensor(*fan);
        },
        std::chrono::seconds(60)))
        << "fan at " << fan->value() << ", shown "
        << list->cellForRow(0)->valueField()->text().toStdString();

    // Asks the helper to quit and waits for it, so that it is gone before the bus is torn down.
    helper.terminate();
    ASSERT_TRUE(helper.waitForFinished(10000));
}

} // namespace
