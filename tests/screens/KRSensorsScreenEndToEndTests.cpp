/*
 * Runs the real helper program beside an open sensor screen and checks that new samples reach the
 * visible text. The helper starts only after the database is ready and the screen is bound; then
 * the simulated fans are changed through their state file, and the test waits for the shown values
 * to move.
 */
#include "app/screens/KRSensorCellView.h"
#include "app/screens/KRSensorDetailViewController.h"
#include "app/screens/KRSensorViewModel.h"
#include "core/data/KRDataManager.h"
#include "platform/foundation/KRMainQueue.h"
#include "platform/iokit/KRFanStateFile.h"
#include "platform/iokit/KRMachineProfile.h"
#include "platform/ui/KRNibRegistry.h"
#include "tests/data/KRPrivateSessionBus.h"
#include "tests/foundation/KRTestWait.h"

#include <QtCore/QProcess>
#include <gtest/gtest.h>

namespace {

// The path contains spaces. It is passed to QProcess apart from the argument list, so it needs no
// quoting.
const QString kHelper =
    QStringLiteral(KELVARA_BINARY_DIR
                   "/Kelvara.app/Contents/MacOS/Kelvara Helper.app/Contents/MacOS/Kelvara Helper");

// What the open screen shows of every sensor: the value fields of all rows and the tiles.
QStringList shownValues(const KRSensorDetailViewController& screen) {
    QStringList values;
    for (const auto& detail : screen.detailViews()) {
        KRSensorListView* list = detail->sensorListView();
        for (int row = 0; row < list->numberOfRows(); ++row) {
            values.append(list->cellForRow(row)->valueField()->text());
        }
        values.append(detail->tempView()->cpuTempValueField()->text());
    }
    return values;
}

// The simulated Mac's fans, turned to their maximum from outside, as hardware would change.
void driveFansToMaximum() {
    const auto profile = KRMachineProfile::selected();
    // A fatal failure in a helper function leaves only that function; the calling test goes on and
    // would fail in its later wait.
    ASSERT_TRUE(profile);
    KRFanStateFile file(KRFanStateFile::defaultPath(profile->name));
    file.update([&](KRFanState& state) {
        // Bounded by both lists, since the state file and the profile may hold different numbers
        // of fans.
        for (std::size_t i = 0; i < state.fans.size() && i < profile->fans.size(); ++i) {
            state.fans[i].forced = true;
            state.fans[i].target = profile->fans[i].maximum;
        }
    });
}

TEST(KRSensorsScreenEndToEnd, TheOpenScreenShowsTheHelpersNewSamples) {
    KRPrivateSessionBus bus;
    ASSERT_TRUE(bus.isValid());
    KRDataManager::setupWithAppMode(KRAppModeMain);
    KRDataManager& manager = KRDataManager::shared();
    manager.buildDatabase();
    ASSERT_TRUE(krWaitUntil([&] { return manager.dataSetReady(); }));

    auto widget = KRNibRegistry::shared().instantiateController(
        KRSensorDetailViewController::storyboardName,
        KRSensorDetailViewController::storyboardIdentifier);
    auto* screen = qobject_cast<KRSensorDetailViewController*>(widget.get());
    ASSERT_TRUE(screen);
    screen->resize(960, 660);
    screen->setAttribute(Qt::WA_DontShowOnScreen);
    screen->show();
    // With no detail views the list of shown values would be empty and the check for "--" would
    // pass without proving anything.
    ASSERT_FALSE(screen->detailViews().isEmpty());
    int refreshes = 0;
    // Bound before the helper starts, so its first samples are counted.
    screen->sensorViewModel()->sensorsBinding().bind([&](const auto&) { ++refreshes; });

    // Created after the bus, so it is destroyed first. If an assertion ends the test early, the
    // QProcess destructor kills the helper while the bus still exists.
    QProcess helper;
    helper.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    helper.start(kHelper, {});
    ASSERT_TRUE(helper.waitForStarted(10000));
    ASSERT_TRUE(krWaitUntil([&] { return refreshes >= 1; }));
    const QStringList first = shownValues(*screen);
    // After the first refresh no field may still show the placeholder for a missing value.
    EXPECT_FALSE(first.contains(QStringLiteral("--")));

    driveFansToMaximum();
    // The temperatures fall as the fans spin up, sample after sample.
    QStringList previous = first;
    int changes = 0;
    ASSERT_TRUE(krWaitUntil(
        [&] {
            const QStringList now = shownValues(*screen);
            if (now != previous) {
                ++changes;
                previous = now;
            }
            return changes >= 2;
        },
        std::chrono::seconds(60)));
    // One refresh for the first values and at least one for each of the two changes.
    EXPECT_GE(refreshes, 3);
    helper.terminate();
    ASSERT_TRUE(helper.waitForFinished(10000));
}

} // namespace
