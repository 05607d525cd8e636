/*
 * Turns stored load readings into two filled curves, the user and system shares, on a graph fixed
 * to 0 to 100 percent. setupUI sets what stays the same between updates; updateUI then reapplies
 * the colours, rebuilds the points and the time axis, and hands them to the graph before asking
 * for a layout. The plots are members, so their style outlives the points, which are replaced at
 * each update. The view is also the graph's delegate and words its y-axis labels.
 */
#include "app/screens/KRCPUUsageGraphView.h"

#include "app/screens/KRSectionBox.h"
#include "app/shell/KRShadowBox.h"
#include "core/data/KRColorExtension.h"
#include "core/data/KRDateExtension.h"
#include "core/data/KRLocalized.h"
#include "core/data/KRThemeManager.h"
#include "core/data/KRUtils.h"
#include "platform/ui/KRNibRegistry.h"

#include <QtCore/QDateTime>

namespace {

constexpr int kGraphHeight = 130;

// Takes the colour by value, so the caller's colour keeps its own alpha.
QColor withAlpha(QColor color, double alpha) {
    color.setAlphaF(alpha);
    return color;
}

// The style both curves share: a thin curved line without point markers over a half-transparent
// fill, so that the curve behind still shows through.
GXGraphPlot plotIn(const QColor& color) {
    GXGraphPlot plot;
    plot.graphPointSize = 0;
    plot.fillCircleAroundGraphPoint = false;
    plot.strokeCircleAroundGraphPoint = false;
    plot.curveLine = true;
    plot.lineWidth = 1;
    plot.strokeColor = withAlpha(color, 0.9);
    plot.fillColor = withAlpha(color, 0.5);
    plot.graphPointColor = Qt::white;
    plot.graphPointHighlightColor = plot.fillColor;
    return plot;
}

// Time is in seconds, share a fraction. For 1700000000.5 and 0.256 the title is made from
// 1700000000500 ms, the value text is "26" and the point lies at y 25.6: only the text is rounded.
GXGraphPoint point(double time, double share) {
    const double y = share * 100;
    return {KRDateExtension::dateTimeFormatForGraph(
                QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(time * 1000))),
            QString::asprintf("%.0f", y), QPointF(time, y)};
}

} // namespace

const bool KRCPUUsageGraphView::nibRegistered_ =
    KRNibRegistry::shared().registerNib<KRCPUUsageGraphView>(QStringLiteral("KRCPUUsageGraphView"),
                                                             &KRCPUUsageGraphView::loadNib);

KRCPUUsageGraphView::KRCPUUsageGraphView(KRConstructionKey key) : KRView(key) {}

QWidget* KRCPUUsageGraphView::loadNib(KRCPUUsageGraphView& owner) {
    auto* root = new QWidget;
    const KRSectionBox::Parts parts = KRSectionBox::install(root);
    owner.sectionField_ = parts.titleField;
    owner.graphView_ = new GXLineGraphView(parts.box);
    owner.graphView_->setMinimumHeight(kGraphHeight);
    parts.content->addWidget(owner.graphView_, 1);
    return root;
}

void KRCPUUsageGraphView::setupUI() {
    userPlot_ = plotIn(KRColorExtension::systemBlueColor());
    systemPlot_ = plotIn(KRColorExtension::systemRedColor());
    // Makes the graph ask lineGraphViewYAxisLabelTitleFromValue below for its label texts.
    graphView_->setDelegate(delegateHandle_.as<GXLineGraphViewDelegate>(this));
    GXGraphLayout& layout = graphView_->graphLayout();
    layout.showXAxisValues = false;
    layout.showYAxisValues = true;
    layout.yAxisGridHidden = false;
    layout.xAxisGridHidden = false;
    layout.yAxisLabelWidth = 40;
    layout.xAxisMargin = 15;
    layout.xAxisLabelHeight = 15;
    layout.yAxisSegmentCount = 3;
    layout.yAxisLabelFont = GXGraphLayout::systemFont(11);
    layout.xAxisLabelFont = GXGraphLayout::systemFont(11);
    layout.movementLineColor = withAlpha(KRColorExtension::appLightBlueColor(), 0.95);
    // A fixed range in the percent scale of point(), so that the height of a curve means the same
    // at each update.
    graphView_->setYAxisMaxValue(100);
    graphView_->setYAxisMinValue(0);
    graphView_->setYAxisUnit(QStringLiteral("(%)"));
}

void KRCPUUsageGraphView::localizeUI() {
    sectionField_->setText(KRLocalized::string(QStringLiteral("usage-graph-section-field")));
    graphView_->setNoDataText(KRLocalized::string(QStringLiteral("no-data-title")));
}

void KRCPUUsageGraphView::styleForAppearance() {
    // The colours of the system palette follow the appearance; so do the labels and lines,
    // which must read on the box of either appearance.
    const bool dark = KRThemeManager::isDarkMode();
    // The pairs carry pointers to the plots, so the loop changes the members themselves; the
    // alphas repeat those of plotIn and must be kept equal to them.
    for (auto [plot, color] : {std::pair{&userPlot_, KRColorExtension::systemBlueColor()},
                               std::pair{&systemPlot_, KRColorExtension::systemRedColor()}}) {
        plot->strokeColor = withAlpha(color, 0.9);
        plot->fillColor = withAlpha(color, 0.5);
        plot->graphPointHighlightColor = plot->fillColor;
    }
    GXGraphLayout& layout = graphView_->graphLayout();
    const QColor text = dark ? QColor(200, 200, 200) : KRColorExtension::darkGrayColor();
    layout.xAxisLabelColor = layout.yAxisLabelColor = text;
    layout.yAxisUnitLabelColor = layout.titleLabelColor = text;
    const QColor lines = dark ? QColor(90, 90, 90) : KRColorExtension::lightGrayColor();
    layout.xAxisLinesStrokeColor = layout.yAxisLinesStrokeColor = lines;
}

KRCPUUsageGraphView::Series
KRCPUUsageGraphView::series(const std::vector<KRCPULoadInfoItem>& items) {
    // One pass fills both lists, so they have equal length and the order of the items.
    Series result;
    result.user.reserve(items.size());
    result.system.reserve(items.size());
    for (const KRCPULoadInfoItem& item : items) {
        result.user.push_back(point(item.timeInterval, item.loadInfo.userLoad));
        result.system.push_back(point(item.timeInterval, item.loadInfo.systemLoad));
    }
    return result;
}

void KRCPUUsageGraphView::updateUI() {
    // The plots are passed by value further down, so colours and points must be in place before
    // setGraphPlots.
    styleForAppearance();
    const auto axis = KRUtils::xAxisWithCurrentDate(QDateTime::currentDateTime(), kTimeRange);
    Series points = series(loadInfoItems_);
    userPlot_.graphPoints = std::move(points.user);
    systemPlot_.graphPoints = std::move(points.system);
    graphView_->setXAxisValues(axis);
    // An empty axis has no first entry to read, so the start falls back to 0.
    graphView_->setXAxisStartGraphPoint(axis.isEmpty() ? 0 : axis.first().first);
    graphView_->setXAxisInterval(kXAxisInterval);
    // The system plot first, so the hover reads it.
    graphView_->setGraphPlots({systemPlot_, userPlot_});
    graphView_->layoutGraph();
}

std::optional<QString>
KRCPUUsageGraphView::lineGraphViewYAxisLabelTitleFromValue(GXLineGraphView*, double value, int) {
    // Whole numbers without a sign, as the unit is set once in setupUI: 66.7 reads "67".
    return QString::asprintf("%.0f", value);
}
