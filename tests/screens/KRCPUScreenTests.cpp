/*
 * Feeds made-up readings to the sections of a processor screen and checks the texts, bars, graphs
 * and rows they show. The first tests build one view or cell at a time, hand it data and call
 * updateUI(), which moves the data into the widgets. The later ones use a fixture with a whole
 * screen on a monitor, into which they pass readings as its readers would. There a reading reaches
 * the screen by way of the main queue and is drawn only while the screen shows.
 */
#include "app/screens/KRCPUAverageCell.h"
#include "app/screens/KRCPUProcessCell.h"
#include "app/screens/KRCPUUptimeCell.h"
#include "app/screens/KRCPUViewController.h"
#include "app/screens/KRSensorCellView.h"
#include "app/screens/KRSensorViewModel.h"
#include "core/data/KRColorExtension.h"
#include "core/data/KRDataManager.h"
#include "core/data/KRLocalized.h"
#include "core/monitoring/KRCPUMonitor.h"
#include "core/sensing/KRCPUAverageReader.h"
#include "core/sensing/KRCPULoadReader.h"
#include "core/sensing/KRCPUProcessReader.h"
#include "core/sensing/KRSystemDevice.h"
#include "platform/foundation/KRMainQueue.h"
#include "tests/data/KRTestSensorRows.h"
#include "tests/data/KRTestSensorStore.h"
#include "tests/foundation/KRTestWait.h"

#include <QtGui/QWindow>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWhatsThis>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>

namespace {

// Shares are fractions of 1, and the total is system plus user without idle: 0.123 and 0.456 make
// 0.579. Nothing here checks that the three add up to 1.
KRCPULoadInfo loadInfo(double system, double user, double idle) {
    KRCPULoadInfo info;
    info.systemLoad = system;
    info.userLoad = user;
    info.idleLoad = idle;
    info.totalUsage = system + user;
    return info;
}

KRCPUCore core(std::int64_t id, KRCPUCoreType type) {
    return {id, QStringLiteral("cpu%1").arg(id), type};
}

// The use is already in percent, unlike the fractions of loadInfo(): 12.34 means 12.34%.
KRCPUProcess busyProcess(std::int64_t pid, const QString& command, const QString& name,
                         double usage, const QString& iconName = QString()) {
    KRCPUProcess result;
    result.pid = pid;
    result.command = command;
    result.name = name;
    result.usage = usage;
    result.iconName = iconName;
    return result;
}

KRCPUInfo cpuInfo(std::uint64_t efficiency, std::uint64_t performance) {
    KRCPUInfo info;
    info.eCoreCount = efficiency;
    info.pCoreCount = performance;
    return info;
}

TEST(KRCPUUsageViewTests, SharesAsWholePercentsAndTheRingOfTheTotal) {
    auto view = KRTwoPhase::make<KRCPUUsageView>();
    view->updateUI();
    EXPECT_FALSE(view->usageChartView()->value()) << "no total before the first reading";
    EXPECT_EQ(view->systemView()->valueField()->text(), "--");

    view->setLoadInfo(loadInfo(0.123, 0.456, 0.421));
    view->updateUI();
    // Each share is rounded by itself to a whole percent: 0.123 gives 12, 0.456 gives 46 and 0.421
    // gives 42, while the total of 0.579 gives 58.
    EXPECT_EQ(view->systemView()->valueField()->text(), "12%");
    EXPECT_EQ(view->userView()->valueField()->text(), "46%");
    EXPECT_EQ(view->idleView()->valueField()->text(), "42%");
    ASSERT_TRUE(view->usageChartView()->value());
    EXPECT_DOUBLE_EQ(*view->usageChartView()->value(), 0.579);
    EXPECT_EQ(KRPieChartView::valueText(view->usageChartView()->value(), true), "58%");
    // The user arc is drawn first and the smaller system arc over its start.
    const auto drawn = KRPieChartView::sortedSegments(view->usageChartView()->segments());
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_DOUBLE_EQ(drawn[0].value, 0.456);
    EXPECT_EQ(drawn[0].color, KRColorExtension::systemBlueColor());
    EXPECT_DOUBLE_EQ(drawn[1].value, 0.123);
    EXPECT_EQ(drawn[1].color, KRColorExtension::systemRedColor());
    EXPECT_EQ(view->systemView()->colorView()->color(), KRColorExtension::systemRedColor());

    // The info button explains the figures at the pointer.
    ASSERT_FALSE(view->infoButton()->toolTip().isEmpty());
    // A text equal to its key would mean that no translation was found.
    EXPECT_NE(view->infoButton()->toolTip(), "cpu-usage-info-tooltip");
    view->infoButton()->click();
    const auto help = [] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            // The class of the help bubble is private to Qt, so it is looked for by name among the
            // top-level widgets.
            if (widget->isVisible() && widget->inherits("QWhatsThat")) {
                return true;
            }
        }
        return false;
    };
    EXPECT_TRUE(krWaitUntil(help));
    // The bubble is a window of its own, not a part of the view, and could otherwise stay open
    // into later tests.
    QWhatsThis::hideText();
}

TEST(KRCPUUsagePerCoreViewTests, LegendShowsTheKindsOfCoresTheMachineHas) {
    constexpr std::uint64_t unknown = std::numeric_limits<std::uint64_t>::max();
    // The columns are the counts of efficiency and performance cores, then whether the legend, its
    // efficiency entry and its performance entry show. One kind of core is enough for a legend. In
    // the last row the low 32 bits are all set, which counts as a failed query too, so just the
    // performance entry remains.
    const std::tuple<std::uint64_t, std::uint64_t, bool, bool, bool> cases[] = {
        {0, 0, false, false, false},
        {0, 8, true, false, true},
        {4, 4, true, true, true},
        {2, 0, true, true, false},
        // A failed query leaves all bits set: no cores of that kind, no legend of a mean.
        {unknown, unknown, false, false, false},
        {0xFFFFFFFFu, 8, true, false, true},
    };
    // One view goes through all the rows, so an update must also undo what the row before had
    // shown or hidden.
    auto view = KRTwoPhase::make<KRCPUUsagePerCoreView>();
    for (const auto& [efficiency, performance, legend, eEntry, pEntry] : cases) {
        SCOPED_TRACE(testing::Message() << efficiency << "/" << performance);
        const auto visibility =
            KRCPUUsagePerCoreView::legendVisibility(cpuInfo(efficiency, performance));
        EXPECT_EQ(visibility.legend, legend);
        EXPECT_EQ(visibility.efficiency, eEntry);
        EXPECT_EQ(visibility.performance, pEntry);
        view->setCPUInfo(std::make_shared<const KRCPUInfo>(cpuInfo(efficiency, performance)));
        view->updateUI();
        // The view is never shown, so isVisible() would be false throughout; isHidden() tells
        // whether the widget itself was hidden.
        EXPECT_EQ(!view->epCoresView()->isHidden(), legend);
        if (legend) {
            EXPECT_EQ(!view->eCoresView()->isHidden(), eEntry);
            EXPECT_EQ(!view->pCoresView()->isHidden(), pEntry);
        }
    }
}

TEST(KRCPUUsagePerCoreViewTests, OneBarPerCoreInTheColourOfItsKind) {
    auto view = KRTwoPhase::make<KRCPUUsagePerCoreView>();
    view->setCPUInfo(std::make_shared<const KRCPUInfo>(cpuInfo(2, 2)));
    view->updateUI();
    EXPECT_FALSE(view->noDataField()->isHidden()) << "no bars before the first reading";
    EXPECT_EQ(view->eCoresView()->valueField()->text(), "--");

    KRCPULoadInfo info = loadInfo(0.1, 0.2, 0.7);
    info.usagePerCore = {{0.5, core(0, KRCPUCoreTypeEfficiency)},
                         {0.25, core(1, KRCPUCoreTypeEfficiency)},
                         {0.75, core(2, KRCPUCoreTypePerformance)},
                         {1.0, core(3, KRCPUCoreTypePerformance)}};
    // The means are set by hand to fit the bars: (0.5 + 0.25) / 2 = 0.375 and (0.75 + 1.0) / 2 =
    // 0.875. Both end on half a percent and are rounded up, to 38 and 88.
    info.usageECores = 0.375;
    info.usagePCores = 0.875;
    view->setLoadInfo(info);
    view->updateUI();
    const auto& bars = view->barChartView()->values();
    ASSERT_EQ(bars.size(), 4u);
    const QColor teal = KRColorExtension::systemTealColor();
    const QColor blue = KRColorExtension::systemBlueColor();
    EXPECT_EQ(bars[0].color, teal);
    EXPECT_EQ(bars[1].color, teal);
    EXPECT_EQ(bars[2].color, blue);
    EXPECT_EQ(bars[3].color, blue);
    EXPECT_DOUBLE_EQ(bars[2].value, 0.75);
    EXPECT_TRUE(view->noDataField()->isHidden());
    EXPECT_EQ(view->eCoresView()->valueField()->text(), "38%");
    EXPECT_EQ(view->pCoresView()->valueField()->text(), "88%");
    // A core of no known kind is drawn as a performance core.
    EXPECT_EQ(KRCPUUsagePerCoreView::barValues({{0.1, core(9, KRCPUCoreTypeUnknown)}})[0].color,
              blue);
}

TEST(KRCPUUsageGraphViewTests, TwoSeriesOfTheHistoryInPercent) {
    std::vector<KRCPULoadInfoItem> items;
    // Thirty readings two seconds apart, the first a minute ago, so all lie in the recent past.
    // Reading 10 is at start + 20 with 0.10 system and 0.20 user, which the graph must show as 10
    // and 20 percent.
    const double start = QDateTime::currentSecsSinceEpoch() - 60;
    for (int i = 0; i < 30; ++i) {
        items.push_back({start + 2 * i, loadInfo(0.01 * i, 0.02 * i, 1 - 0.03 * i)});
    }
    auto view = KRTwoPhase::make<KRCPUUsageGraphView>();
    view->setLoadInfoItems(items);
    view->updateUI();
    const auto& plots = view->graphView()->graphPlots();
    ASSERT_EQ(plots.size(), 2u);
    // The system series first: the hover reads it.
    EXPECT_EQ(plots[0].graphPoints.size(), 30u);
    EXPECT_EQ(plots[1].graphPoints.size(), 30u);
    // rgb() leaves the alpha out, so the strokes may be translucent and still match.
    EXPECT_EQ(plots[0].strokeColor.rgb(), KRColorExtension::systemRedColor().rgb());
    EXPECT_EQ(plots[1].strokeColor.rgb(), KRColorExtension::systemBlueColor().rgb());
    const GXGraphPoint& user = plots[1].graphPoints[10];
    EXPECT_DOUBLE_EQ(user.point.x(), start + 20);
    EXPECT_DOUBLE_EQ(user.point.y(), 20);
    EXPECT_EQ(user.valueString, "20");
    EXPECT_TRUE(user.title.contains(QLatin1Char('\n'))) << "date, then time";
    EXPECT_DOUBLE_EQ(plots[0].graphPoints[10].point.y(), 10);
    EXPECT_EQ(view->graphView()->yAxisMaxValue(), 100);
    EXPECT_EQ(view->graphView()->yAxisUnit(), "(%)");
    EXPECT_EQ(view->graphView()->xAxisInterval(), 10);
    ASSERT_FALSE(view->graphView()->xAxisValues().isEmpty());
    EXPECT_EQ(view->graphView()->xAxisStartGraphPoint(),
              view->graphView()->xAxisValues().first().first);
    EXPECT_EQ(view->lineGraphViewYAxisLabelTitleFromValue(view->graphView(), 66.7, 2), "67");

    // No history: two empty series over the axis.
    view->setLoadInfoItems({});
    view->updateUI();
    ASSERT_EQ(view->graphView()->graphPlots().size(), 2u);
    EXPECT_TRUE(view->graphView()->graphPlots()[0].graphPoints.empty());
    EXPECT_FALSE(view->graphView()->xAxisValues().isEmpty());
}

TEST(KRCPUProcessesViewTests, RowsOfNameOrCommandAndUse) {
    // The name is the title when there is one, and the command stands in when it is empty.
    EXPECT_EQ(KRCPUProcessesView::titleOf(busyProcess(412, "Music", QString(), 12.5)), "Music");
    EXPECT_EQ(KRCPUProcessesView::titleOf(busyProcess(7, "mdworker", "Spotlight", 1)), "Spotlight");
    EXPECT_EQ(KRCPUProcessesView::valueOf(busyProcess(1, "x", QString(), 12.34)), "12.3%");
    EXPECT_EQ(KRCPUProcessesView::valueOf(busyProcess(1, "x", QString(), 100)), "100.0%");

    auto view = KRTwoPhase::make<KRCPUProcessesView>();
    // An application's icon is an image of its own.
    const QString image = QStringLiteral(KELVARA_SOURCE_DIR "/resources/ico_cpu.png");
    // The first process has an empty name and the second a name besides its command, so the rows
    // show both ways a title is chosen.
    view->setTopProcesses(
        {busyProcess(412, "Music", "", 12.34, image), busyProcess(7, "kernel_task", "Kernel", 3)});
    view->updateUI();
    KRCellTableView* table = view->tableView();
    ASSERT_EQ(table->numberOfRows(), 2);
    const KRCPUProcessCell* first = table->cellForRow<KRCPUProcessCell>(0);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->titleField()->text(), "Music");
    EXPECT_EQ(first->valueField()->text(), "12.3%");
    EXPECT_FALSE(first->iconImageView()->isHidden());
    EXPECT_FALSE(first->iconImageView()->pixmap().isNull());
    EXPECT_EQ(table->cellForRow<KRCPUProcessCell>(1)->titleField()->text(), "Kernel");
    EXPECT_EQ(table->rowViewForRow(0)->objectName(), "tableRow");
    EXPECT_EQ(table->rowViewForRow(0)->mode(), 1u);
    EXPECT_FALSE(table->rowViewForRow(2)) << "no row beyond the list";

    // A shorter list keeps the row views of the rows that stay.
    KRTableRowView* kept = table->rowViewForRow(0);
    view->setTopProcesses({busyProcess(5, "launchd", QString(), 0.05)});
    view->updateUI();
    EXPECT_EQ(table->numberOfRows(), 1);
    // Comparing the pointers shows that the row was filled anew, not built anew.
    EXPECT_EQ(table->rowViewForRow(0), kept);
    // 0.05 has no exact double; the nearest one lies a little above it, so one decimal gives 0.1
    // and not 0.0.
    EXPECT_EQ(table->cellForRow<KRCPUProcessCell>(0)->valueField()->text(), "0.1%");
}

TEST(KRCPUProcessCellTests, DashesForMissingTextsAndTheIconOnlyWithOne) {
    auto cell = KRTwoPhase::make<KRCPUProcessCell>();
    cell->updateUI();
    EXPECT_EQ(cell->titleField()->text(), "--");
    EXPECT_EQ(cell->valueField()->text(), "--");
    EXPECT_EQ(cell->valueField()->palette().color(QPalette::WindowText),
              KRColorExtension::controlTextColor());
    QPixmap image(16, 16);
    image.fill(Qt::blue);
    cell->setIcon(QIcon(image));
    cell->updateUI();
    EXPECT_FALSE(cell->iconImageView()->isHidden());
    EXPECT_FALSE(cell->iconImageView()->pixmap().isNull());
}

TEST(KRCPUAverageViewTests, ThreeAveragesWithTwoDecimalsAndNothingElse) {
    auto view = KRTwoPhase::make<KRCPUAverageView>();
    view->updateUI();
    EXPECT_EQ(view->oneMinValueField()->text(), "--");
    view->setLoadValues({1.5, 2.25, 3});
    view->updateUI();
    EXPECT_EQ(view->oneMinValueField()->text(), "1.50");
    EXPECT_EQ(view->fiveMinsValueField()->text(), "2.25");
    EXPECT_EQ(view->fifteenMinsValueField()->text(), "3.00");
    // A list that is not exactly three long is ignored as a whole: two, no or four values leave
    // the earlier averages on show, without dashes or a partial update.
    for (const std::vector<double>& other :
         {std::vector<double>{1.5, 2.25}, std::vector<double>{}, std::vector<double>{1, 2, 3, 4}}) {
        view->setLoadValues(other);
        view->updateUI();
        EXPECT_EQ(view->oneMinValueField()->text(), "1.50");
        EXPECT_EQ(view->fifteenMinsValueField()->text(), "3.00");
    }
}

TEST(KRCPUUptimeViewTests, TitleInCapitalsAndDashesWithoutAValue) {
    auto view = KRTwoPhase::make<KRCPUUptimeView>();
    EXPECT_EQ(view->sectionField()->text(),
              KRLocalized::string("cpu-uptime-section-field").toUpper());
    // If the text were in capitals already, the comparison above would hold without any
    // conversion.
    EXPECT_NE(view->sectionField()->text(), KRLocalized::string("cpu-uptime-section-field"));
    view->updateUI();
    EXPECT_EQ(view->uptimeValueField()->text(), "--");
}

TEST(KRCPUDropdownCellTests, CellsHandTheirDataToTheirSection) {
    EXPECT_EQ(KRCPUAverageCell::cellSize(), QSize(280, 94));
    EXPECT_EQ(KRCPUUptimeCell::cellSize(), QSize(280, 53));
    auto average = KRTwoPhase::make<KRCPUAverageCell>();
    average->setLoadValues({1.52, 1.38, 1.2});
    average->updateUI();
    EXPECT_EQ(average->averageView()->fiveMinsValueField()->text(), "1.38");
    auto uptime = KRTwoPhase::make<KRCPUUptimeCell>();
    uptime->setUptimeValue("3 days, 2 hours");
    uptime->updateUI();
    EXPECT_EQ(uptime->uptimeView()->uptimeValueField()->text(), "3 days, 2 hours");
    // Both fit the panel's sections.
    for (QWidget* cell :
         {static_cast<QWidget*>(average.get()), static_cast<QWidget*>(uptime.get())}) {
        // The least height a cell asks for must fit the fixed size it is given, 94 for the
        // averages and 53 for the uptime.
        EXPECT_LE(cell->minimumSizeHint().height(), cell == average.get()
                                                        ? KRCPUAverageCell::cellSize().height()
                                                        : KRCPUUptimeCell::cellSize().height());
    }
}

// A monitor whose readings the test hands over, on a store of the test's own.
class KRCPUScreenTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(process.bus.isValid());
        // Made apart from the shared monitor, so readings passed in by one test do not reach the
        // next.
        monitor = KRCPUMonitor::create({nullptr, nullptr, std::make_shared<KRCPULoadReader>(),
                                        std::make_shared<KRCPUProcessReader>(),
                                        std::make_shared<KRCPUAverageReader>(), nullptr});
        monitor->setup();
    }

    // Returns a screen that is built but not yet shown. The queue is emptied first, so that what
    // is already posted does not land among the readings a test delivers.
    std::unique_ptr<KRCPUViewController> open() {
        auto controller = KRTwoPhase::make<KRCPUViewController>(
            KRCPUViewController::Dependencies{monitor, process.store});
        // The readings of the monitor's start.
        KRMainQueue::drain();
        return controller;
    }

    // The screen in a window of its own on the screen, where it draws the samples.
    static bool show(KRCPUViewController& controller) {
        controller.show();
        // A widget has no window handle until its native window exists, and the window system
        // exposes that window later still, so both are waited for.
        return krWaitUntil([&controller] {
            return controller.windowHandle() && controller.windowHandle()->isExposed();
        });
    }

    // Takes the road of a real reading: the monitor gets the result in a std::any, and the drain
    // runs the work posted to the main queue, so a showing screen is up to date on return.
    // std::any keeps the exact type, so callers must pass the one the monitor unpacks, such as
    // std::array<double, 3> for the averages and not a vector.
    template <typename Result> void deliver(KRBaseReader& reader, Result result) {
        monitor->readerDidReadWithResult(reader, std::any(std::move(result)));
        KRMainQueue::drain();
    }

    KRTestSensorStore process{KRAppModeMain};
    std::shared_ptr<KRCPUMonitor> monitor;
};

TEST_F(KRCPUScreenTest, SectionsFollowTheMonitor) {
    const auto controller = open();
    ASSERT_TRUE(show(*controller));
    deliver(*monitor->loadReader(), loadInfo(0.123, 0.456, 0.421));
    EXPECT_EQ(controller->usageView()->userView()->valueField()->text(), "46%");
    EXPECT_DOUBLE_EQ(controller->usagePerCoreView()->loadInfo()->userLoad, 0.456);
    // Compared with the monitor's own history and not with 1, since its start may have brought
    // readings too.
    EXPECT_EQ(controller->usageGraphView()->loadInfoItems().size(),
              monitor->loadInfoItems().size());
    // The newest reading is the last point, and the series at index 1 is the user share: 0.456 is
    // plotted as 45.6.
    EXPECT_DOUBLE_EQ(
        controller->usageGraphView()->graphView()->graphPlots()[1].graphPoints.back().point.y(),
        45.6);

    deliver(*monitor->processReader(),
            std::vector<KRCPUProcess>{busyProcess(1, "a", QString(), 50),
                                      busyProcess(2, "b", QString(), 25),
                                      busyProcess(3, "c", QString(), 5)});
    EXPECT_EQ(controller->topProcessView()->tableView()->numberOfRows(), 3);

    deliver(*monitor->averageReader(), std::array<double, 3>{1.52, 1.38, 1.2});
    EXPECT_EQ(controller->averageView()->oneMinValueField()->text(), "1.52");

    // Showing the screen reads everything again, the uptime included.
    controller->hide();
    // The uptime text can change from one call to the next, so it is read before and after the
    // show, and the field may match either.
    const QString before = KRSystemDevice::device().getUptimeValue();
    controller->show();
    const QString after = KRSystemDevice::device().getUptimeValue();
    ASSERT_FALSE(after.isEmpty()) << "this machine's boot time";
    EXPECT_THAT(controller->uptimeView()->uptimeValueField()->text(),
                testing::AnyOf(testing::Eq(before), testing::Eq(after)));
    EXPECT_EQ(controller->topProcessView()->tableView()->numberOfRows(), 3);
    EXPECT_TRUE(monitor->isRunning()) << "the screen never stops the monitor";
}

TEST_F(KRCPUScreenTest, TemperaturesAreTheAverageThenTheHottestAsFarAsTheStoreHasThem) {
    KRSensorDataStore& store = *process.store;
    krAddSensorRow(store, 0, "HottestCPU", 61, 110, 2);
    // This sensor has neither of the two keys the section looks for, so it must not get a row.
    krAddSensorRow(store, 0, "TC0P", 50);
    store.save();
    const auto controller = open();
    ASSERT_TRUE(show(*controller));
    controller->updateUI();
    KRCellTableView* table = controller->tempView()->tableView();
    ASSERT_EQ(table->numberOfRows(), 1) << "no average sensor, no row for it";
    EXPECT_EQ(table->cellForRow<KRSensorCellView>(0)->sensor()->key(), "HottestCPU");

    // A refresh of the stored values brings the newcomer in, before the hottest.
    krAddSensorRow(store, 0, "AverageCPU", 55, 110, 2);
    store.save();
    // Called by hand in place of the store's own notice, so the new row can be checked at once,
    // without a wait. The order of the rows is the screen's and not that of creation: HottestCPU
    // was stored first and comes second.
    controller->sensorViewModel()->sensorDataStoreSensorsDidChanged(store.allSensors());
    ASSERT_EQ(table->numberOfRows(), 2);
    EXPECT_EQ(table->cellForRow<KRSensorCellView>(0)->sensor()->key(), "AverageCPU");
    EXPECT_EQ(table->cellForRow<KRSensorCellView>(1)->sensor()->key(), "HottestCPU");
    EXPECT_EQ(table->cellForRow<KRSensorCellView>(0)->titleField()->text(), "AverageCPU name");
}

// While the screen is hidden the monitor keeps the readings, and the next show draws the latest.
// So the two processes appear at the first show, and the shorter list delivered after hide() only
// at the second.
TEST_F(KRCPUScreenTest, AScreenThatDoesNotShowLeavesTheSamplesAndCatchesUpWhenItShows) {
    const auto controller = open();
    KRCPUProcessesView* processes = controller->topProcessView();
    const int shown = processes->tableView()->numberOfRows();
    const std::vector<KRCPUProcess> busy{busyProcess(1, "a", QString(), 50),
                                         busyProcess(2, "b", QString(), 25)};
    // If the screen already listed two processes, an unchanged count would prove nothing, so the
    // test stops here.
    ASSERT_NE(static_cast<int>(busy.size()), shown);
    deliver(*monitor->processReader(), busy);
    deliver(*monitor->loadReader(), loadInfo(0.123, 0.456, 0.421));
    EXPECT_EQ(processes->tableView()->numberOfRows(), shown) << "never shown";
    // "46%" is what 0.456 would give if it had been drawn.
    EXPECT_NE(controller->usageView()->userView()->valueField()->text(), "46%");

    ASSERT_TRUE(show(*controller));
    EXPECT_EQ(processes->tableView()->numberOfRows(), 2);
    EXPECT_EQ(controller->usageView()->userView()->valueField()->text(), "46%");

    // Hidden again (another screen shows, or the window went away): it waits for the next show.
    controller->hide();
    deliver(*monitor->processReader(), std::vector<KRCPUProcess>{busy.front()});
    EXPECT_EQ(processes->tableView()->numberOfRows(), 2);
    ASSERT_TRUE(show(*controller));
    EXPECT_EQ(processes->tableView()->numberOfRows(), 1);
}

// The inner block ends the controller's life while the monitor goes on. Its end must take the
// screen off the list of delegates, or the last delivery would call into a destroyed object.
TEST_F(KRCPUScreenTest, TheScreenIsADelegateOnlyWhileItLives) {
    {
        const auto controller = open();
        EXPECT_EQ(monitor->delegates().size(), 1u);
    }
    EXPECT_TRUE(monitor->delegates().empty());
    // A reading after the screen is gone reaches nobody.
    deliver(*monitor->loadReader(), loadInfo(0.1, 0.1, 0.8));
}

} // namespace
