#pragma once

#include "app/charts/GXGraphLayout.h"
#include "app/charts/GXGraphPlot.h"
#include "app/charts/GXLineGraphGeometry.h"
#include "app/charts/GXLineGraphViewDelegate.h"

#include <QtWidgets/QWidget>

#include <memory>
#include <optional>
#include <vector>

class GXGraphPointView;

// A line graph: one or more series over a shared x axis of labelled values and a y axis split
// into equal segments, with border, grid and limit lines, a title, a unit label, a no-data text
// and a hover read-out. Callers set the properties and then call layoutGraph(); every paint
// rebuilds the drawing from the current properties.
class GXLineGraphView : public QWidget {
    Q_OBJECT
public:
    using AxisEntries = GXLineGraphGeometry::AxisEntries;

    explicit GXLineGraphView(QWidget* parent = nullptr);
    ~GXLineGraphView() override;

    // The x value drawn at the left edge of the plot area.
    double xAxisStartGraphPoint() const { return xAxisStartGraphPoint_; }
    void setXAxisStartGraphPoint(double value) { xAxisStartGraphPoint_ = value; }
    // Where the x labels and vertical grid lines go; their number divides the plot width.
    const AxisEntries& xAxisValues() const { return xAxisValues_; }
    void setXAxisValues(AxisEntries values) { xAxisValues_ = std::move(values); }
    // x units between two neighbouring x axis values.
    double xAxisInterval() const { return xAxisInterval_; }
    void setXAxisInterval(double value) { xAxisInterval_ = value; }
    double yAxisLimitValue() const { return yAxisLimitValue_; }
    void setYAxisLimitValue(double value) { yAxisLimitValue_ = value; }
    // 0 asks the graph to take the highest point of all plots at its next draw and keep it.
    double yAxisMaxValue() const { return yAxisMaxValue_; }
    void setYAxisMaxValue(double value) { yAxisMaxValue_ = value; }
    double yAxisMinValue() const { return yAxisMinValue_; }
    void setYAxisMinValue(double value) { yAxisMinValue_ = value; }
    // Drawn in order; the first one is the hover series.
    const std::vector<GXGraphPlot>& graphPlots() const { return graphPlots_; }
    void setGraphPlots(std::vector<GXGraphPlot> plots) { graphPlots_ = std::move(plots); }
    // Appended to every y label; a null text appends nothing.
    QString yAxisSuffix() const { return yAxisSuffix_; }
    void setYAxisSuffix(const QString& suffix) { yAxisSuffix_ = suffix; }
    // A null text hides the unit label.
    QString yAxisUnit() const { return yAxisUnit_; }
    void setYAxisUnit(const QString& unit) { yAxisUnit_ = unit; }
    QString noDataText() const { return noDataText_; }
    void setNoDataText(const QString& text) { noDataText_ = text; }
    // A null text hides the title strip and gives it no height.
    QString title() const { return title_; }
    void setTitle(const QString& title) { title_ = title; }
    GXGraphLayout& graphLayout() { return graphLayout_; }
    const GXGraphLayout& graphLayout() const { return graphLayout_; }
    void setDelegate(std::weak_ptr<GXLineGraphViewDelegate> delegate) {
        delegate_ = std::move(delegate);
    }

    // Re-checks the hover read-out against the data, re-frames the parts, rebuilds the point
    // markers and schedules a paint.
    void layoutGraph();
    // Schedules a repaint of the axis labels. They are always drawn from the current entries,
    // so this is all a change of the axis needs.
    void reDrawXYPart();

    // Takes the automatic maximum when asked for, finds whether the data is drawable and
    // computes the scaling and the y axis values. Runs at the start of every paint.
    bool calculateGraphData();
    QPointF graphPointInPxFromGraphPoint(const QPointF& point) const;

    const std::optional<GXGraphPoint>& currentGraphPoint() const { return currentGraphPoint_; }
    bool isMovement() const { return isMovement_; }
    bool validGraphData() const { return scale_.valid; }
    const AxisEntries& yAxisValues() const { return yAxisValues_; }
    double yAxisInterval() const { return scale_.yAxisInterval; }
    double yAxisIntervalInPx() const { return scale_.yAxisIntervalInPx; }
    GXLineGraphGeometry::Frames frames() const;
    // The hover read-out while one is shown.
    const std::optional<GXLineGraphGeometry::Hover>& hoverDrawing() const { return hover_; }
    QWidget* movementContentView() const { return movementContentView_; }
    const std::vector<GXGraphPointView*>& markerViews() const { return markerViews_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void handleMouseMoved(const QPointF& position);
    void handleDrawMovement();
    void rebuildMarkers();
    void paintMovement();
    // The width the hover box's widest text line needs.
    static double hoverTextWidth(const GXGraphPoint& point);
    static QFont valueFont();
    static QFont titleFont();
    void drawText(QPainter& painter, const GXTextItem& item) const;
    void drawLayer(QPainter& painter, const GXShapeLayer& layer, const QPointF& origin) const;

    double xAxisStartGraphPoint_ = 0;
    AxisEntries xAxisValues_;
    double xAxisInterval_ = 1;
    double yAxisLimitValue_ = 0;
    double yAxisMaxValue_ = 0;
    double yAxisMinValue_ = 0;
    std::vector<GXGraphPlot> graphPlots_;
    QString yAxisSuffix_;
    QString yAxisUnit_;
    QString noDataText_;
    QString title_;
    GXGraphLayout graphLayout_;
    std::weak_ptr<GXLineGraphViewDelegate> delegate_;

    std::optional<GXGraphPoint> currentGraphPoint_;
    bool isMovement_ = false;
    GXLineGraphGeometry::Scale scale_;
    AxisEntries yAxisValues_;
    std::optional<GXLineGraphGeometry::Hover> hover_;
    QWidget* movementContentView_;
    std::vector<GXGraphPointView*> markerViews_;
};
