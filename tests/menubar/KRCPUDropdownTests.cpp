/*
 * Opens the processor dropdown panel over a monitor that writes its calls into a log, and checks
 * when the panel loads, how tall it becomes and how new readings reach its sections. The fixture
 * hands the panel functions for the readings, the uptime text and the screen height, so a test
 * changes a member and the panel sees it at its next call. Section settings come from the
 * processor menu's store and take effect at an opening, while readings remake the sections that
 * are already shown.
 */
#include "app/screens/KRCPUAverageCell.h"
#include "app/screens/KRCPUUptimeCell.h"
#include "menubar/KRCPUDropdownViewController.h"
#include "menubar/KRCPUUsageCell.h"
#include "platform/ui/KRNibRegistry.h"
#include "tests/foundation/KRTestWait.h"
#include "tests/menubar/KRTestMenuServices.h"

#include <QtWidgets/QApplication>
#include <gtest/gtest.h>

namespace {

KRDropdownItem section(const QString& identifier, bool enabled = true) {
    return KRDropdownItem(identifier, 0, KRMenuItemSourceCPU, identifier, enabled, true);
}

const QStringList kAllSections = {"cpu_usage",         "cpu_usage_graph",  "cpu_usage_per_core",
                                  "cpu_top_processes", "cpu_load_average", "cpu_uptime",
                                  "applications"};

// Keeps all seven sections in their fixed order and marks those not named as disabled instead of
// leaving them out, so positions in the list stay the same whatever is enabled.
QList<KRDropdownItem> sections(const QStringList& enabled) {
    QList<KRDropdownItem> items;
    for (const QString& identifier : kAllSections) {
        items.append(section(identifier, enabled.contains(identifier)));
    }
    return items;
}

// The processor panel over a monitor that only takes notes, with readings of the test's own.
class KRCPUDropdownTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(services.process.bus.isValid());
        // The registry is shared by the whole process, so TearDown has to switch the variants off
        // again for the tests that follow.
        KRNibRegistry::shared().setUsesMenuVariants(true);
        services.monitor->log_ = &log;
        services.cpuMenu->setDropdownItems(sections(kAllSections));
    }
    void TearDown() override { KRNibRegistry::shared().setUsesMenuVariants(false); }

    std::unique_ptr<KRCPUDropdownViewController> makePanel() {
        return KRTwoPhase::make<KRCPUDropdownViewController>(
            KRCPUDropdownViewController::Dependencies{
                services.cpuMenu, services.monitor, [this] { return readings; },
                [] { return QStringLiteral("3 hours, 4 minutes"); },
                [this] { return screenHeight; }});
    }

    static void open(QWidget& panel) {
        panel.setAttribute(Qt::WA_DontShowOnScreen);
        panel.show();
        QApplication::processEvents();
    }

    KRTestMenuServices services;
    QStringList log;
    KRCPUDropdownViewController::Readings readings;
    // Empty means that the panel's height is not capped.
    std::optional<int> screenHeight;
};

// Making the panel must have no side effects: no sections, no delegate and no started monitor.
// These come with the first showing, and hiding and showing again must neither start the monitor
// twice nor register the panel twice.
TEST_F(KRCPUDropdownTest, TheFirstOpeningLoadsItJoinsTheMonitorAndStartsItOnce) {
    const auto panel = makePanel();
    EXPECT_FALSE(panel->isLoaded());
    EXPECT_TRUE(log.isEmpty());
    EXPECT_TRUE(services.monitor->delegates().empty());
    EXPECT_TRUE(panel->collectionView()->items().isEmpty());

    open(*panel);
    EXPECT_TRUE(panel->isLoaded());
    EXPECT_EQ(log, QStringList({"monitor start"}));
    ASSERT_EQ(services.monitor->delegates().size(), 1u);
    EXPECT_EQ(
        dynamic_cast<KRCPUDropdownViewController*>(services.monitor->delegates().front().get()),
        panel.get());
    EXPECT_EQ(panel->collectionView()->items().size(), kAllSections.size());

    panel->hide();
    open(*panel);
    EXPECT_EQ(log, QStringList({"monitor start"}));
    EXPECT_EQ(services.monitor->delegates().size(), 1u);
}

TEST_F(KRCPUDropdownTest, EverySectionMakes820PointsBeforeTheScreensCap) {
    const auto panel = makePanel();
    open(*panel);
    // The seven section heights, six gaps of 10 between them and 2 at the top and bottom: 756 + 60
    // + 4 = 820.
    EXPECT_EQ(panel->collectionViewHeightConstraint(),
              2 + 100 + 170 + 175 + 134 + 94 + 53 + 30 + 2 + 6 * 10);
    EXPECT_EQ(panel->collectionViewHeightConstraint(), 820);
    QStringList classes;
    for (QWidget* item : panel->collectionView()->items()) {
        classes.append(QString::fromLatin1(item->metaObject()->className()));
        EXPECT_EQ(item->width(), 280);
    }
    EXPECT_EQ(classes, QStringList({"KRCPUUsageCell", "KRCPUUsageGraphCell",
                                    "KRCPUUsagePerCoreCell", "KRCPUProcessesCell",
                                    "KRCPUAverageCell", "KRCPUUptimeCell", "KRDropdownAppCell"}));

    panel->hide();
    // The new height is set while the panel is hidden, and the reopened panel is held to 647
    // instead of the 820 its sections would take.
    screenHeight = 700;
    open(*panel);
    EXPECT_EQ(panel->collectionViewHeightConstraint(), 647);
}

TEST_F(KRCPUDropdownTest, ReadingsRemakeTheSectionsAtTheHeightTheyHave) {
    services.cpuMenu->setDropdownItems(
        sections({"cpu_usage", "cpu_load_average", "cpu_uptime", "applications"}));
    const auto panel = makePanel();
    open(*panel);
    const int height = panel->collectionViewHeightConstraint();
    EXPECT_EQ(height, 2 + 100 + 94 + 53 + 30 + 3 * 10 + 2);
    // Looks the cell up afresh at each call, because a reading remakes the sections and a pointer
    // kept from before could be stale.
    const auto usage = [&] {
        return qobject_cast<KRCPUUsageCell*>(panel->collectionView()->items().at(0));
    };
    const auto average = [&] {
        return qobject_cast<KRCPUAverageCell*>(panel->collectionView()->items().at(1));
    };
    // Before the first sample the sections show their empty state.
    EXPECT_EQ(usage()->usageView()->systemView()->valueField()->text(), QStringLiteral("--"));
    EXPECT_EQ(qobject_cast<KRCPUUptimeCell*>(panel->collectionView()->items().at(2))
                  ->uptimeView()
                  ->uptimeValueField()
                  ->text(),
              QStringLiteral("3 hours, 4 minutes"));

    // A section switched off in the main application meanwhile shows only at the next opening.
    services.cpuMenu->setDropdownItems(sections({"cpu_usage", "applications"}));
    // Waits until the view model has the new list, which still has seven entries, with the load
    // average at index 4 now disabled. Without the wait, the four sections seen below might just
    // mean that the change had not arrived yet.
    ASSERT_TRUE(krWaitUntil([&] {
        return panel->cpuMenuViewModel()->dropdownItems().size() == 7 &&
               !panel->cpuMenuViewModel()->dropdownItems().at(4).enabled();
    }));

    KRCPULoadInfo info;
    info.systemLoad = 0.123;
    info.userLoad = 0.456;
    info.idleLoad = 0.421;
    info.totalUsage = 0.579;
    // The readings function and the callback carry the same numbers, so the expected text holds
    // whichever of them a section takes its values from. A system load of 0.123 shows as "12%" and
    // an average of 1.5 as "1.50".
    readings.loadInfo = info;
    readings.loadValues = std::array<double, 3>{1.5, 2.25, 3};
    panel->cpuMonitorDidReadLoadInfo(info);
    EXPECT_EQ(usage()->usageView()->systemView()->valueField()->text(), QStringLiteral("12%"));
    panel->cpuMonitorDidReadLoadAverage(*readings.loadValues);
    EXPECT_EQ(average()->averageView()->oneMinValueField()->text(), QStringLiteral("1.50"));
    // An empty process list for a section that is not shown must neither add a section nor change
    // the height.
    panel->cpuMonitorDidReadTopProcesses({});
    EXPECT_EQ(panel->collectionView()->items().size(), 4);
    EXPECT_EQ(panel->collectionViewHeightConstraint(), height);

    panel->hide();
    open(*panel);
    // Reopening applies the waiting change: two sections with one gap, 2 + 100 + 10 + 30 + 2 =
    // 144.
    EXPECT_EQ(panel->collectionView()->items().size(), 2);
    EXPECT_EQ(panel->collectionViewHeightConstraint(), 2 + 100 + 30 + 10 + 2);
}

} // namespace
