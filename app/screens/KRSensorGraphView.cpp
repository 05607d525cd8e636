/*
 * Shows a sensor's stored history as one curve, with segments for the time range. updateUI picks
 * the points that belong to timeRange_, drops those before the start of the axis, sets the y range
 * and the limit, and lays the graph out last. A click on a segment does not change timeRange_
 * here: the number goes to the delegate, and another range shows only after setTimeRange and
 * updateUI. The graph view in turn asks this view for the texts of its y axis.
 */
#include "app/screens/KRSensorGraphView.h"

#include "app/charts/GXGraphPlot.h"
#include "app/screens/KRSectionBox.h"
#include "core/data/KRColorExtension.h"
#include "core/data/KRGraphPointEntity.h"
#include "core/data/KRLocalized.h"
#include "core/data/KRSensorDataStore.h"
#include "core/data/KRSensorEntity.h"
#include "core/data/KRSensorFormatter.h"
#include "core/data/KRThemeManager.h"
#include "core/data/KRUtils.h"
#include "core/data/KRValueConverter.h"
#include "platform/ui/KRNibRegistry.h"

#include <QtCore/QDateTime>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

namespace {

constexpr qint16 kTemperature = 0;
constexpr qint16 kFan = 1;
// Indexed by segment, which is also the time range, so the order has to stay hour, day, week.
const char* const kSegmentKeys[] = {"detail-screen-graph-1hour-label",
                                    "detail-screen-graph-1day-label",
                                    "detail-screen-graph-1week-label"};

QColor withAlpha(QColor color, double alpha) {
    color.setAlphaF(alpha);
    return color;
}

// The look of the curve before the graph holds a plot. Later updates copy the plot already in the
// graph and replace only its points, so a change here does not reach an existing plot.
GXGraphPlot newPlot() {
    GXGraphPlot plot;
    plot.graphPointSize = 0;
    plot.fillCircleAroundGraphPoint = false;
    plot.strokeCircleAroundGraphPoint = false;
    plot.curveLine = true;
    plot.strokeColor = withAlpha(KRColorExtension::appBlueColor(), 0.9);
    plot.fillColor = withAlpha(KRColorExtension::appBlueColor(), 0.5);
    plot.graphPointColor = Qt::white;
    plot.graphPointHighlightColor = plot.fillColor;
    plot.lineWidth = 1;
    return plot;
}

} // namespace

const bool KRSensorGraphView::nibRegistered_ =
    KRNibRegistry::shared().registerNib<KRSensorGraphView>(QStringLiteral("KRSensorGraphView"),
                                                           &KRSensorGraphView::loadNib);

KRSensorGraphView::KRSensorGraphView(KRConstructionKey key) : KRView(key) {}

QWidget* KRSensorGraphView::loadNib(KRSensorGraphView& owner) {
    auto* root = new QWidget;
    const KRSectionBox::Parts parts = KRSectionBox::install(root);
    owner.graphBox_ = parts.box;
    owner.graphSectionField_ = parts.titleField;
    owner.graphSegmentedControl_ = new KRSegmentedControl(parts.box);
    // The count matches the entries of kSegmentKeys and the loop in localizeUI; the three have to
    // change together.
    owner.graphSegmentedControl_->setSegmentCount(3);
    parts.titleRow->addWidget(owner.graphSegmentedControl_, 0, Qt::AlignVCenter);
    owner.graphView_ = new GXLineGraphView(parts.box);
    owner.graphView_->setMinimumHeight(160);
    parts.content->addWidget(owner.graphView_, 1);
    connect(owner.graphSegmentedControl_, &KRSegmentedControl::segmentClicked, &owner,
            &KRSensorGraphView::graphSegmentedControlValueChanged);
    return root;
}

void KRSensorGraphView::setupUI() {
    graphView_->setDelegate(delegateHandle_.as<GXLineGraphViewDelegate>(this));
    GXGraphLayout& layout = graphView_->graphLayout();
    layout.xAxisLabelHeight = 40;
    layout.xAxisMargin = 25;
    layout.yAxisLabelWidth = 40;
    layout.yAxisLabelFont = GXGraphLayout::systemFont(11);
    layout.xAxisLabelFont = GXGraphLayout::systemFont(11);
    layout.movementLineColor = withAlpha(KRColorExtension::appLightBlueColor(), 0.95);
}

void KRSensorGraphView::localizeUI() {
    graphSectionField_->setText(
        KRLocalized::string(QStringLiteral("detail-screen-graph-section-field")));
    for (int segment = 0; segment < 3; ++segment) {
        graphSegmentedControl_->setLabel(
            KRLocalized::string(QString::fromLatin1(kSegmentKeys[segment])), segment);
    }
}

void KRSensorGraphView::styleForAppearance() {
    // Labels and grid lines that read on the box of either appearance.
    const bool dark = KRThemeManager::isDarkMode();
    GXGraphLayout& layout = graphView_->graphLayout();
    const QColor text = dark ? QColor(200, 200, 200) : KRColorExtension::darkGrayColor();
    layout.xAxisLabelColor = layout.yAxisLabelColor = text;
    layout.yAxisUnitLabelColor = layout.titleLabelColor = text;
    const QColor lines = dark ? QColor(90, 90, 90) : KRColorExtension::lightGrayColor();
    layout.xAxisLinesStrokeColor = layout.yAxisLinesStrokeColor = lines;
}

double KRSensorGraphView::xAxisInterval(unsigned timeRange) {
    // Over a full range the steps come to 3600 / 600 = 6 for the hour, 86400 / 14400 = 6 for the
    // day and 604800 / 86400 = 7 for the week. A range above 1 counts as the week, as it does in
    // updateUI.
    switch (timeRange) {
    case 0:
        return 600;
    case 1:
        return 14400;
    default:
        return 86400;
    }
}

std::vector<GXGraphPoint>
KRSensorGraphView::plotPoints(const QList<std::shared_ptr<KRGraphPointEntity>>& points,
                              double startX) {
    std::vector<GXGraphPoint> plotted;
    for (const auto& point : points) {
        // A point exactly at the start is kept. The x is passed on as stored, the y in its
        // converted form.
        if (point->pointX() >= startX) {
            plotted.push_back(GXGraphPoint{point->title(), point->valueString(),
                                           QPointF(point->pointX(), point->convertedPointY())});
        }
    }
    return plotted;
}

KRSensorGraphView::YRange KRSensorGraphView::yRange(double graphMinValue, double graphMaxValue) {
    // trunc cuts toward zero: 36.2 and 36.9 both give 36, so the top moves up to 37, while -3.5
    // gives -3 and not -4.
    const double bottom = std::trunc(graphMinValue);
    double top = std::trunc(graphMaxValue);
    // An axis without height cannot be scaled.
    if (top == bottom) {
        top = bottom + 1;
    }
    return {bottom, top};
}

std::optional<double> KRSensorGraphView::limitValue(const KRSensorEntity& sensor) {
    const double recorded = sensor.recordedMaxValue();
    // The unset marker has to be caught before the conversions below, which would turn it into an
    // ordinary number.
    if (recorded == KRSensorEntity::kUnsetRecordedValue) {
        return std::nullopt;
    }
    const qint16 type = sensor.categoryType();
    if (type == kTemperature) {
        return KRValueConverter::convertedTemp(recorded);
    }
    // In percent mode the limit is a fraction of the fan's maximum: 1500 recorded of 2000 gives
    // 0.75. A maximum of 0 gives 0 and avoids the division.
    if (type == kFan && KRSensorDataStore::showsFanPercent()) {
        const double maximum = sensor.maxValue();
        return maximum == 0 ? 0 : recorded / maximum;
    }
    return recorded;
}

void KRSensorGraphView::updateUI() {
    graphSegmentedControl_->setSelectedSegment(static_cast<int>(timeRange_));
    // Without a sensor the graph keeps what it last drew; only the selected segment has been
    // brought up to date.
    if (!sensor_) {
        return;
    }
    styleForAppearance();
    const auto axis = KRUtils::xAxisWithCurrentDate(QDateTime::currentDateTime(), timeRange_);
    const double startX = axis.isEmpty() ? 0 : axis.first().first;
    const auto stored = timeRange_ == 0   ? sensor_->hourGraphPoints()
                        : timeRange_ == 1 ? sensor_->dayGraphPoints()
                                          : sensor_->weekGraphPoints();
    GXGraphPlot plot =
        graphView_->graphPlots().empty() ? newPlot() : graphView_->graphPlots().front();
    plot.graphPoints = plotPoints(stored, startX);
    const YRange range = yRange(sensor_->graphMinValue(), sensor_->graphMaxValue());
    graphView_->setYAxisMaxValue(range.top);
    graphView_->setYAxisMinValue(range.bottom);
    // No limit line below the axis: the graph draws one only above its bottom.
    graphView_->setYAxisLimitValue(limitValue(*sensor_).value_or(range.bottom));
    graphView_->setYAxisUnit(
        QStringLiteral("(%1)").arg(KRSensorFormatter::unitStringFromSensor(*sensor_)));
    graphView_->setNoDataText(KRLocalized::string(QStringLiteral("no-data-title")));
    graphView_->setXAxisValues(axis);
    graphView_->setXAxisStartGraphPoint(startX);
    graphView_->setXAxisInterval(xAxisInterval(timeRange_));
    // The plot is a copy, so the new points reach the graph only when it is handed back here. The
    // layout comes after it, once all the values above are set.
    graphView_->setGraphPlots({plot});
    graphView_->layoutGraph();
}

void KRSensorGraphView::graphSegmentedControlValueChanged(int segment) {
    graphView_->reDrawXYPart();
    // The listener is held weakly; locking it keeps it alive during the call, and nothing is
    // reported when it is gone or was never set.
    if (const auto listener = delegate()) {
        listener->sensorGraphViewDidChangeTimeRange(this, static_cast<unsigned>(segment));
    }
}

std::optional<QString> KRSensorGraphView::lineGraphViewYAxisLabelTitleFromValue(GXLineGraphView*,
                                                                                double value, int) {
    if (!sensor_) {
        // Without a sensor there is no category to format the value by, so the label stays empty.
        return QString();
    }
    return KRValueConverter::stringFromValue(value, sensor_->categoryType());
}
