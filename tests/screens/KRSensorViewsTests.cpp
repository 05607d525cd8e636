/*
 * Checks how sensor values are turned into what the row, tile and graph views show: warning
 * levels, colours, images, positions and axis ranges. The tests add sensor rows to a store built
 * for the fixture, hand them to a view and call updateUI() before reading its parts, or call the
 * views' static helpers directly. Temperature unit and fan value type are settings of that store
 * and change the results without touching the sensor, so tests that switch them midway set them
 * back before relying on the defaults.
 */
#include "app/screens/KRSensorCellView.h"
#include "app/screens/KRSensorGraphView.h"
#include "app/screens/KRSensorTempView.h"
#include "core/data/KRColorExtension.h"
#include "core/data/KRGraphPointEntity.h"
#include "core/data/KRSensorEntity.h"
#include "core/data/KRUtils.h"
#include "platform/ui/KRImage.h"
#include "platform/ui/KRLevelIndicator.h"
#include "platform/ui/KRNibRegistry.h"
#include "tests/data/KRTestSensorRows.h"
#include "tests/data/KRTestSensorStore.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDateTime>
#include <gtest/gtest.h>

namespace {

using Level = KRLevelIndicator::Level;

class KRSensorViewsTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(process.bus.isValid()); }

    KRSensorDataStore& store() { return *process.store; }

    // The level the row's bar shows.
    Level levelOf(const std::shared_ptr<KRSensorEntity>& sensor) {
        // A new cell for every call, so the level reflects the sensor's value and the unit
        // settings at that moment and nothing left from an earlier row.
        auto cell = KRTwoPhase::make<KRSensorCellView>();
        cell->setSensor(sensor);
        cell->updateUI();
        return cell->indicator()->level();
    }

    KRTestSensorStore process{KRAppModeMain};
};

TEST_F(KRSensorViewsTest, LevelMarksFollowTheCategoryAndTheUnits) {
    const auto proximity = krAddSensorRow(store(), 0, "TC0P", 75);
    const auto core = krAddSensorRow(store(), 0, "TC1C", 75);
    const auto fan = krAddSensorRow(store(), 1, "F0Ac", 4000, 5000);
    // The fan's marks lie at 75 and 90 percent of the way from its minimum to its maximum: 1000 +
    // 0.75 * 4000 = 4000 and 1000 + 0.9 * 4000 = 4600 rpm. With fan type 1 the marks are the
    // fractions themselves.
    fan->setMinValue(1000);
    const auto voltage = krAddSensorRow(store(), 2, "VC0C", 1e6, 1);
    struct Case {
        std::shared_ptr<KRSensorEntity> sensor;
        bool celsius;
        unsigned fanType;
        double warning, critical;
    };
    const double none = KRLevelIndicator::kNoMark;
    // Fahrenheit marks are the converted Celsius ones: 70 becomes 70 * 1.8 + 32 = 158, 90 becomes
    // 194 and 100 becomes 212. The voltage has no marks, so even a value far above its maximum
    // stays at the normal level.
    const Case cases[] = {
        {proximity, true, 0, 70, 100},  {core, true, 0, 90, 100},   {proximity, false, 0, 158, 212},
        {core, false, 0, 194, 212},     {fan, true, 0, 4000, 4600}, {fan, true, 1, 0.75, 0.9},
        {voltage, true, 0, none, none},
    };
    for (const Case& c : cases) {
        store().setTempUnitCelsius(c.celsius);
        store().setFanValueType(c.fanType);
        const auto limits = KRSensorCellView::levelLimits(*c.sensor);
        EXPECT_NEAR(limits.warning, c.warning, 1e-9) << c.sensor->key().toStdString();
        EXPECT_NEAR(limits.critical, c.critical, 1e-9) << c.sensor->key().toStdString();
    }
    // The loop leaves the settings of its last case behind, so they are set explicitly before the
    // levels are read in degrees and rpm.
    store().setTempUnitCelsius(true);
    store().setFanValueType(0);
    // 75 degrees warns on the processor proximity sensor only; 4000 rpm is the fan's warning.
    EXPECT_EQ(levelOf(proximity), Level::Warning);
    EXPECT_EQ(levelOf(core), Level::Normal);
    EXPECT_EQ(levelOf(fan), Level::Warning);
    // Exactly the critical mark: reaching a mark is enough, the value need not pass it.
    fan->setValue(4600);
    EXPECT_EQ(levelOf(fan), Level::Critical);
    EXPECT_EQ(levelOf(voltage), Level::Normal);
}

TEST_F(KRSensorViewsTest, ReadErrorsTurnTheNameRedAndTheTileToMax) {
    const auto sensor = krAddSensorRow(store(), 0, "TC0P", -128);
    auto cell = KRTwoPhase::make<KRSensorCellView>();
    cell->setSensor(sensor);
    cell->updateUI();
    EXPECT_EQ(cell->titleField()->palette().color(QPalette::WindowText),
              KRColorExtension::appRedColor());
    // The same cell is updated again, so this also shows that the red is taken back once a valid
    // value arrives.
    sensor->setValue(50);
    cell->updateUI();
    EXPECT_NE(cell->titleField()->palette().color(QPalette::WindowText),
              KRColorExtension::appRedColor());
    // A reused cell has no marks until it is given its sensor again.
    cell->prepareForReuse();
    EXPECT_EQ(cell->indicator()->warningValue(), KRLevelIndicator::kNoMark);
    EXPECT_EQ(cell->indicator()->criticalValue(), KRLevelIndicator::kNoMark);

    struct Case {
        int status;
        const char* image;
    };
    for (const Case c :
         {Case{0, "ico_max"}, Case{1, "ico_normal"}, Case{2, "ico_high"}, Case{3, "ico_max"},
          Case{4, "ico_normal"}, Case{5, "ico_normal"}, Case{6, "ico_high"}, Case{7, "ico_max"},
          Case{8, "ico_ok"}, Case{9, "ico_ok"}, Case{10, "ico_max"}, Case{14, "ico_max"}}) {
        EXPECT_EQ(KRSensorTempView::backgroundImageNameForStatus(c.status), c.image) << c.status;
        // The name alone could be right while the picture is absent, so each image is loaded as
        // well.
        EXPECT_FALSE(KRImage::named(c.image).isNull()) << c.image;
    }
}

TEST_F(KRSensorViewsTest, TheMenuRowsOfAUnitStartTheirBarsAtOneX) {
    // The registry is shared by the whole process. The menu layout has to be chosen before the
    // cells are made and is switched off at the end, so that later tests get the normal one.
    KRNibRegistry::shared().setUsesMenuVariants(true);
    // Where the bar of a one-line row of the panel's width starts.
    const auto barX = [](const std::shared_ptr<KRSensorEntity>& sensor) {
        auto cell = KRTwoPhase::make<KRSensorCellView>();
        cell->setSensor(sensor);
        cell->updateUI();
        cell->resize(280, 19);
        cell->setAttribute(Qt::WA_DontShowOnScreen);
        cell->show();
        // Positions are only right after the layout has run, so the cell is shown off screen and
        // pending events are handled before anything is measured.
        QCoreApplication::processEvents();
        const QLabel& value = *cell->valueField();
        // Bars could also line up because a long value was cut off, so the label must have room
        // for its whole text.
        EXPECT_GE(value.width(), value.fontMetrics().horizontalAdvance(value.text()))
            << value.text().toStdString();
        return cell->indicator()->mapTo(cell.get(), QPoint()).x();
    };
    struct Case {
        qint16 type;
        unsigned fanType;
        double narrow, wide;
    };
    // Each case pairs a short value text with a long one of the same sensor type and fan setting.
    // If the label were sized to its text, the two bars would start at different places.
    const Case cases[] = {{0, 0, 9, 104},     {1, 0, 0, 6150},     {1, 1, 0, 200},
                          {2, 0, 1.2, 12.61}, {3, 0, 0.33, 12.46}, {4, 0, 3.48, 112.61}};
    int key = 0;
    for (const Case& c : cases) {
        store().setFanValueType(c.fanType);
        // The running number gives every row a key of its own, so no two sensors in the store
        // share one.
        const auto narrow = krAddSensorRow(store(), c.type, QString::number(key++), c.narrow, 200);
        const auto wide = krAddSensorRow(store(), c.type, QString::number(key++), c.wide, 200);
        EXPECT_EQ(barX(narrow), barX(wide)) << c.type << " " << c.fanType;
    }
    store().setFanValueType(0);
    KRNibRegistry::shared().setUsesMenuVariants(false);
}

TEST_F(KRSensorViewsTest, EveryGroupHasItsIcon) {
    const char* names[] = {"ico_motherboard", "ico_cpu",    "ico_gpu",     "ico_ram",
                           "ico_motherboard", "ico_router", "ico_ssd",     "ico_hdd",
                           "ico_battery",     "ico_power",  "ico_monitor", "ico_fan2"};
    for (int group = 0; group < 12; ++group) {
        EXPECT_EQ(KRSensorCellView::iconNameForGroup(group), names[group]) << group;
        // At scale 2 the icon has twice the pixels but the same layout size: 40 by 40 pixels at a
        // ratio of 2 make 20 by 20 points.
        const QPixmap sharp = KRImage::named(names[group], 2);
        EXPECT_EQ(sharp.devicePixelRatio(), 2) << names[group];
        EXPECT_EQ(sharp.deviceIndependentSize(), QSizeF(20, 20)) << names[group];
        EXPECT_EQ(KRImage::named(names[group], 1).size(), QSize(20, 20)) << names[group];
    }
    // Group numbers on either side of the known range, 12 and -1, fall back to the motherboard
    // icon.
    EXPECT_EQ(KRSensorCellView::iconNameForGroup(12), "ico_motherboard");
    EXPECT_EQ(KRSensorCellView::iconNameForGroup(-1), "ico_motherboard");
}

TEST_F(KRSensorViewsTest, TileShowsTheInfoButtonOnlyWithAnExplanation) {
    const auto temperature = krAddSensorRow(store(), 0, "TC0P", 50);
    const auto voltage = krAddSensorRow(store(), 2, "VC0C", 1.2, 2);
    auto tile = KRTwoPhase::make<KRSensorTempView>();
    tile->resize(400, 110);
    tile->setSensor(temperature);
    tile->updateUI();
    EXPECT_EQ(tile->cpuTempTitleField()->text(), "TC0P full");
    EXPECT_FALSE(tile->infoButton()->isHidden());
    EXPECT_FALSE(tile->infoButton()->toolTip().isEmpty());
    // QRect::right() is one less than the true edge, hence the added 1. The text must end where
    // the trailing space for a visible button begins.
    EXPECT_EQ(tile->shortDescriptionField()->geometry().right() + 1,
              400 - KRSensorTempView::shortDescriptionTrailing(true));
    // The tile is reused for a sensor without an explanation. The button has to go and the text
    // takes over its room, ending 15 short of the tile's width, at 385.
    tile->setSensor(voltage);
    tile->updateUI();
    EXPECT_TRUE(tile->infoButton()->isHidden());
    EXPECT_EQ(tile->shortDescriptionField()->geometry().right() + 1, 400 - 15);
}

TEST_F(KRSensorViewsTest, GraphKeepsThePointsOfItsWindowOnAHighAxis) {
    const auto sensor = krAddSensorRow(store(), 0, "TC0P", 50);
    const auto axis = KRUtils::xAxisWithCurrentDate(QDateTime::currentDateTime(), 2);
    ASSERT_FALSE(axis.isEmpty());
    const double startX = axis.first().first;
    // The axis moves with the clock: the point inside lies clear of its start.
    for (const double x : {startX - 3600, startX + 60, startX + 7200}) {
        const auto point = store().createGraphPoint();
        point->setPointX(x);
        point->setPointY(40);
        point->setTimeRange(2);
        point->setSensor(sensor);
    }
    // The three points lie an hour before the axis starts, a minute after it and two hours after
    // it. The first is dropped and the other two stay, beginning with the one at startX + 60.
    const auto plotted = KRSensorGraphView::plotPoints(sensor->weekGraphPoints(), startX);
    ASSERT_EQ(plotted.size(), 2u);
    EXPECT_EQ(plotted.front().point.x(), startX + 60);

    auto graph = KRTwoPhase::make<KRSensorGraphView>();
    graph->setTimeRange(2);
    graph->setSensor(sensor);
    graph->updateUI();
    ASSERT_EQ(graph->graphView()->graphPlots().size(), 1u);
    EXPECT_EQ(graph->graphView()->graphPlots().front().graphPoints.size(), 2u);
    EXPECT_EQ(graph->graphSegmentedControl()->selectedSegment(), 2);
    // The axis counts in seconds, so this is one mark a day.
    EXPECT_EQ(graph->graphView()->xAxisInterval(), 86400);
    // Nothing recorded yet: no limit line above the axis' bottom.
    EXPECT_EQ(graph->graphView()->yAxisLimitValue(), graph->graphView()->yAxisMinValue());

    struct Case {
        double bottom, top, expectedBottom, expectedTop;
    };
    // Both ends lose their fraction toward zero, so -3.5 becomes -3 and 12.9 becomes 12. When that
    // leaves no height, as with 0.2 and 0.9 which both become 0, the top is raised to 1.
    for (const Case c : {Case{0, 0, 0, 1}, Case{20.7, 80.2, 20, 80}, Case{0.2, 0.9, 0, 1},
                         Case{-3.5, 12.9, -3, 12}}) {
        const auto range = KRSensorGraphView::yRange(c.bottom, c.top);
        EXPECT_EQ(range.bottom, c.expectedBottom) << c.bottom << " " << c.top;
        EXPECT_EQ(range.top, c.expectedTop) << c.bottom << " " << c.top;
    }
}

TEST_F(KRSensorViewsTest, LimitLineIsTheRecordedMaximumInTheCurvesUnit) {
    const auto temperature = krAddSensorRow(store(), 0, "TC0P", 50);
    const auto fan = krAddSensorRow(store(), 1, "F0Ac", 2000, 6000);
    const auto voltage = krAddSensorRow(store(), 2, "VC0C", 1.2, 2);
    // With no maximum recorded the result is empty, which is different from a limit of 0.
    EXPECT_FALSE(KRSensorGraphView::limitValue(*temperature));
    temperature->setRecordedMaxValue(50);
    fan->setRecordedMaxValue(3000);
    voltage->setRecordedMaxValue(1.3);
    EXPECT_EQ(KRSensorGraphView::limitValue(*temperature), 50);
    EXPECT_EQ(KRSensorGraphView::limitValue(*fan), 3000);
    EXPECT_EQ(KRSensorGraphView::limitValue(*voltage), 1.3);
    // The recorded values stay as they are and only the result is converted: 50 degrees become 50
    // * 1.8 + 32 = 122, and 3000 of 6000 rpm become 0.5. The limit line has to use the curve's
    // unit or it would be drawn at the wrong height.
    store().setTempUnitCelsius(false);
    store().setFanValueType(1);
    EXPECT_EQ(KRSensorGraphView::limitValue(*temperature), 122);
    EXPECT_EQ(KRSensorGraphView::limitValue(*fan), 0.5);
}

} // namespace
