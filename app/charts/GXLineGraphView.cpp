/*
 * Shows the graph in a widget and follows the mouse with a read-out of the nearest point.
 * layoutGraph() refreshes the whole state in order: the hovered point, the scale, the marker
 * widgets, then the hover geometry. paintEvent() recalculates the scale by itself and draws axes,
 * series and labels from it, while the markers are child widgets and the read-out is painted into
 * a container above them. scale_ is the link between these parts, so markers and hover geometry
 * must be rebuilt after it changes. Geometry arrives with y growing upwards and is flipped just
 * before it reaches Qt.
 */
#include "app/charts/GXLineGraphView.h"

#include "app/charts/GXGraphPointView.h"
#include "core/data/KRFontExtension.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>

#include <algorithm>

// Tracking delivers mouse moves while no button is pressed. The container covers the plot area, so
// it has to let mouse events through to this view, and the event filter lets this class paint it
// without a widget subclass of its own.
GXLineGraphView::GXLineGraphView(QWidget* parent)
    : QWidget(parent), movementContentView_(new QWidget(this)) {
    setMouseTracking(true);
    movementContentView_->setAttribute(Qt::WA_TransparentForMouseEvents);
    movementContentView_->installEventFilter(this);
}

// The container and the markers are children of this widget, so QWidget's destructor deletes them.
GXLineGraphView::~GXLineGraphView() = default;

// Computed afresh at each call, so a changed title, unit or layout counts at once. A title or unit
// that is empty but not null still reserves its space.
GXLineGraphGeometry::Frames GXLineGraphView::frames() const {
    return GXLineGraphGeometry::frames(
        QSizeF(size()), graphLayout_, !title_.isNull(), !yAxisUnit_.isNull(),
        KRFontExtension::lineHeight(graphLayout_.yAxisUnitLabelFont));
}

void GXLineGraphView::layoutGraph() {
    if (isMovement_ && currentGraphPoint_) {
        // The read-out follows the same data point through new data (with its new texts), or
        // goes when the point is gone.
        const std::vector<GXGraphPoint> none;
        // Hovering works on the first plot alone, here as in handleMouseMoved().
        const auto& points = graphPlots_.empty() ? none : graphPlots_.front().graphPoints;
        const auto found = std::find(points.begin(), points.end(), *currentGraphPoint_);
        if (found == points.end()) {
            currentGraphPoint_.reset();
        } else {
            currentGraphPoint_ = *found;
        }
    }
    const GXLineGraphGeometry::Frames f = frames();
    // toAlignedRect() rounds outwards to whole pixels, so the container can be slightly larger
    // than the plot area but never cuts into it.
    movementContentView_->setGeometry(
        GXPath::toTopDown(f.content, QPointF(), height()).toAlignedRect());
    // Has to run before the next two calls: the markers and the hover geometry are both computed
    // from scale_, and would otherwise keep the positions of the old size or data.
    calculateGraphData();
    rebuildMarkers();
    handleDrawMovement();
    update();
}

// A repaint is enough for axes, labels and lines, because paintEvent() recalculates the scale.
// Marker widgets and hover geometry stay as they are until layoutGraph() runs.
void GXLineGraphView::reDrawXYPart() {
    update();
}

bool GXLineGraphView::calculateGraphData() {
    // A maximum of 0 stands for "take it from the data". The value found is stored in the member,
    // so later calls use it without searching again as long as it is not 0.
    if (yAxisMaxValue_ == 0) {
        yAxisMaxValue_ = GXLineGraphGeometry::highestY(graphPlots_);
    }
    GXLineGraphGeometry::ScaleInput input;
    input.contentSize = frames().content.size();
    input.xAxisValueCount = xAxisValues_.size();
    input.xAxisStartGraphPoint = xAxisStartGraphPoint_;
    input.xAxisInterval = xAxisInterval_;
    input.yAxisMinValue = yAxisMinValue_;
    input.yAxisMaxValue = yAxisMaxValue_;
    scale_ = GXLineGraphGeometry::scale(input, graphLayout_);
    // yAxisValues_ keeps its previous entries in this case, so callers have to go by the result or
    // by scale_.valid before using them.
    if (!scale_.valid) {
        return false;
    }
    // xAxisLabels() reads the interval from the layout as its minimum label width, so it has to be
    // written back before labels are built.
    graphLayout_.xAxisIntervalInPx = scale_.xAxisIntervalInPx;
    yAxisValues_.clear();
    // Holding the locked pointer keeps the delegate alive for the whole loop. It is asked again
    // for each value at every layout and every paint.
    const auto delegate = delegate_.lock();
    const std::vector<double> numbers =
        GXLineGraphGeometry::yAxisNumbers(scale_, graphLayout_.yAxisSegmentCount);
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        std::optional<QString> answer;
        if (delegate) {
            answer = delegate->lineGraphViewYAxisLabelTitleFromValue(this, numbers[i],
                                                                     static_cast<int>(i));
        }
        // Sixteen significant digits hide binary rounding: three steps of 0.1 add up to
        // 0.30000000000000004 and still print as 0.3.
        QString text = answer ? *answer : QString::number(numbers[i], 'g', 16);
        // A null string from the delegate gives a label without any text, not even the suffix.
        // Returning no answer at all is different: the number is then printed, with the suffix.
        if (text.isNull()) {
            text = QLatin1String("");
        } else if (!yAxisSuffix_.isNull()) {
            text += yAxisSuffix_;
        }
        yAxisValues_.emplace_back(numbers[i], text);
    }
    return true;
}

// The result is relative to the plot area's lower left corner, with y upwards, and means something
// only while scale_ is valid.
QPointF GXLineGraphView::graphPointInPxFromGraphPoint(const QPointF& point) const {
    return scale_.pixel(point);
}

void GXLineGraphView::rebuildMarkers() {
    for (GXGraphPointView* marker : markerViews_) {
        delete marker;
    }
    markerViews_.clear();
    // With an invalid scale the old markers are gone and none replace them, so no dots lie over
    // the no-data text.
    if (scale_.valid) {
        const GXLineGraphGeometry::Frames f = frames();
        // In a rectangle with y growing upwards, topLeft() holds the smallest y and is therefore
        // the lower left corner on screen.
        const QPointF origin = f.content.topLeft();
        for (const GXGraphPlot& plot : graphPlots_) {
            const GXLineGraphGeometry::Series series = GXLineGraphGeometry::series(plot, scale_);
            for (std::size_t i = 0; i < series.markers.size(); ++i) {
                // Only points over the plot area get a marker; the scale sets every point half
                // a line width right of its value.
                const double x = series.markers[i].center().x();
                // At 260 wide with lines of 0.5, a last value mapped to 260.25 still passes; a
                // bare comparison with the width would drop its marker.
                if (x < 0 || x > f.content.width() + scale_.xAxisLinesWidth / 2) {
                    continue;
                }
                auto* marker = new GXGraphPointView(
                    GXPath::toTopDown(series.markers[i], origin, height()), plot.graphPoints[i],
                    plot.graphPointColor, plot.graphPointHighlightColor, this);
                // A child widget created after its parent became visible stays hidden until it is
                // shown explicitly.
                marker->show();
                markerViews_.push_back(marker);
            }
        }
    }
    // The read-out lies over the markers.
    movementContentView_->raise();
}

void GXLineGraphView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutGraph();
}

void GXLineGraphView::drawText(QPainter& painter, const GXTextItem& item) const {
    painter.setFont(item.font);
    painter.setPen(item.color);
    int flags = static_cast<int>(item.alignment);
    flags |= item.wordWrap ? Qt::TextWordWrap : Qt::TextSingleLine;
    painter.drawText(GXPath::toTopDown(item.frame, QPointF(), height()), flags, item.text);
}

void GXLineGraphView::drawLayer(QPainter& painter, const GXShapeLayer& layer,
                                const QPointF& origin) const {
    QPainterPath path = layer.path.toPainterPath(origin, height());
    // The area and the discs around its markers both run clockwise on screen, so they add up
    // rather than cancel where they overlap.
    path.setFillRule(Qt::WindingFill);
    // Filling first keeps the stroke whole, since half of its width lies inside the outline.
    if (layer.fillColor.alpha() > 0) {
        painter.fillPath(path, layer.fillColor);
    }
    // The width test also protects the dash pattern, which divides by the width; besides, Qt draws
    // a pen of width 0 as a one-pixel line.
    if (layer.strokeColor.alpha() > 0 && layer.lineWidth > 0) {
        QPen pen(layer.strokeColor, layer.lineWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
        if (layer.dashed) {
            // Dash lengths are in units of the pen width.
            pen.setDashPattern({2 / layer.lineWidth, 1 / layer.lineWidth});
        }
        painter.strokePath(path, pen);
    }
}

void GXLineGraphView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // Recalculated here so that a change of style or range followed by a plain update() is drawn
    // with a matching scale.
    const bool drawable = calculateGraphData();
    const GXLineGraphGeometry::Frames f = frames();
    if (!title_.isNull()) {
        drawText(painter, {f.title, title_, graphLayout_.titleLabelFont,
                           graphLayout_.titleLabelColor, Qt::AlignHCenter | Qt::AlignTop, false});
    }
    if (!drawable) {
        drawText(painter, {f.noData, noDataText_, graphLayout_.titleLabelFont,
                           graphLayout_.yAxisUnitLabelColor, Qt::AlignCenter, true});
        return;
    }
    if (!yAxisUnit_.isNull()) {
        drawText(painter, {f.unitLabel, yAxisUnit_, graphLayout_.yAxisUnitLabelFont,
                           graphLayout_.yAxisUnitLabelColor, Qt::AlignLeft | Qt::AlignTop, false});
    }
    // The y labels lie behind everything else.
    if (graphLayout_.showYAxisValues) {
        for (const GXTextItem& label : GXLineGraphGeometry::yAxisLabels(
                 scale_, graphLayout_, f, yAxisValues_,
                 KRFontExtension::lineHeight(graphLayout_.yAxisLabelFont))) {
            drawText(painter, label);
        }
    }
    const QPointF origin = f.content.topLeft();
    for (const GXShapeLayer& layer : GXLineGraphGeometry::axisLayers(
             scale_, graphLayout_, f.content.size(), xAxisValues_, yAxisValues_, yAxisMinValue_,
             yAxisMaxValue_, yAxisLimitValue_)) {
        drawLayer(painter, layer, origin);
    }
    // Points outside the x range are drawn only up to the plot area's sides, never over the
    // label column or past the right edge.
    painter.save();
    // The clip limits the sides alone and spans the view's full height, so discs around points at
    // the bottom or top of the range are not cut in half.
    painter.setClipRect(QRectF(f.content.left(), 0, f.content.width(), height()));
    for (const GXGraphPlot& plot : graphPlots_) {
        const GXLineGraphGeometry::Series series = GXLineGraphGeometry::series(plot, scale_);
        drawLayer(painter, series.fill, origin);
        drawLayer(painter, series.line, origin);
    }
    painter.restore();
    if (graphLayout_.showXAxisValues) {
        const QFontMetricsF metrics(graphLayout_.xAxisLabelFont);
        const double stripHeight = graphLayout_.xAxisLabelHeight;
        // The very wide rectangle returns a text's natural width; xAxisLabels() applies its own
        // cap afterwards.
        const auto measure = [&metrics, stripHeight](const QString& text) {
            return metrics.boundingRect(QRectF(0, 0, 1e6, stripHeight), Qt::AlignLeft, text).size();
        };
        for (const GXTextItem& label :
             GXLineGraphGeometry::xAxisLabels(scale_, graphLayout_, f, xAxisValues_, measure)) {
            drawText(painter, label);
        }
    }
}

void GXLineGraphView::mouseMoveEvent(QMouseEvent* event) {
    handleMouseMoved(event->position());
    QWidget::mouseMoveEvent(event);
}

void GXLineGraphView::handleMouseMoved(const QPointF& position) {
    if (!graphLayout_.drawMovement) {
        return;
    }
    const QRectF content = frames().content;
    // Qt's y grows downwards, so it is flipped to match the frames: in a view 200 high, a mouse y
    // of 50 becomes 150.
    QPointF touch(position.x(), height() - position.y());
    isMovement_ = content.contains(touch);
    if (isMovement_) {
        touch -= content.topLeft();
    }
    // A view narrower than its label column has a negative plot width, and std::clamp must not be
    // given an upper bound below the lower one.
    const double x = std::clamp(touch.x(), 0.0, std::max(0.0, content.width()));
    // The nearest point is looked up even with the mouse outside the plot area, and the delegate
    // is told of it; isMovement_ decides whether the read-out shows.
    currentGraphPoint_.reset();
    if (scale_.valid && !graphPlots_.empty()) {
        const std::vector<GXGraphPoint>& points = graphPlots_.front().graphPoints;
        if (const auto index = GXLineGraphGeometry::nearestPointIndex(points, scale_, x)) {
            currentGraphPoint_ = points[*index];
        }
    }
    handleDrawMovement();
    if (graphLayout_.showXAxisValues) {
        update();
    }
    // Called last, when the hover state is already consistent. The pointer is null without a point
    // and otherwise refers to this view's own member, which the next mouse move resets, so a
    // delegate that needs the point later has to copy it.
    if (const auto delegate = delegate_.lock()) {
        delegate->lineGraphViewMouseMovedWithGraphPoint(
            this, currentGraphPoint_ ? &*currentGraphPoint_ : nullptr);
    }
}

void GXLineGraphView::handleDrawMovement() {
    // Clearing hover_ is what hides the read-out: paintMovement() then draws nothing at the update
    // requested below.
    if (!isMovement_ || !currentGraphPoint_ || !scale_.valid) {
        hover_.reset();
    } else {
        const QRectF content = frames().content;
        hover_ = GXLineGraphGeometry::hover(scale_.pixel(currentGraphPoint_->point), content.size(),
                                            content.topLeft(), hoverTextWidth(*currentGraphPoint_));
    }
    movementContentView_->update();
}

bool GXLineGraphView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == movementContentView_ && event->type() == QEvent::Paint) {
        paintMovement();
        // Returning true ends the event here, so the container's own paint handler does not run.
        // Other events go on as usual.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

double GXLineGraphView::hoverTextWidth(const GXGraphPoint& point) {
    double width = QFontMetricsF(valueFont()).horizontalAdvance(point.valueString);
    const QFontMetricsF title(titleFont());
    // Each line of the title is measured by itself, as the widest one sets the width. The fonts
    // must be those paintMovement() draws with, or the box would not fit its text.
    for (const QString& line : point.title.split(QLatin1Char('\n'))) {
        width = std::max(width, title.horizontalAdvance(line));
    }
    return width;
}

QFont GXLineGraphView::valueFont() {
    return GXGraphLayout::systemFont(12, QFont::Medium);
}

QFont GXLineGraphView::titleFont() {
    return GXGraphLayout::systemFont(10);
}

void GXLineGraphView::paintMovement() {
    if (!hover_ || !currentGraphPoint_) {
        return;
    }
    QPainter painter(movementContentView_);
    painter.setRenderHint(QPainter::Antialiasing);
    // The container sits on whole pixels; drawing in the graph view's coordinates keeps the
    // read-out exactly over the plot area even where that does not.
    painter.translate(-QPointF(movementContentView_->pos()));
    const QPointF origin = frames().content.topLeft();
    const double h = height();
    QPainterPath dot = hover_->dot.toPainterPath(origin, h);
    painter.fillPath(dot, graphLayout_.movementDotColor);
    // Stroking in the same colour enlarges the dot: a radius of 1 with the default line width of 2
    // gives a disc of radius 2.
    painter.strokePath(dot, QPen(graphLayout_.movementDotColor, graphLayout_.movementLineWidth));
    painter.setPen(Qt::NoPen);
    painter.setBrush(graphLayout_.movementLineColor);
    painter.drawRoundedRect(GXPath::toTopDown(hover_->box, origin, h), 5, 5);
    painter.setPen(Qt::white);
    painter.setFont(valueFont());
    painter.drawText(GXPath::toTopDown(hover_->valueLabel, origin, h),
                     Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine,
                     currentGraphPoint_->valueString);
    painter.setFont(titleFont());
    const QRectF titleFrame = GXPath::toTopDown(hover_->titleLabel, origin, h);
    // At most two lines of the title.
    const QFontMetricsF metrics(painter.font());
    QRectF twoLines = titleFrame;
    // drawText() clips to its rectangle, so limiting the height to two line spacings hides further
    // lines.
    twoLines.setHeight(std::min(titleFrame.height(), 2 * metrics.lineSpacing()));
    painter.drawText(twoLines, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
                     currentGraphPoint_->title);
}
