/*
 * Paints a full circle in the inactive colour, then one stroked arc per segment, then the centred
 * percentage. The static helpers work out geometry, order and text from their arguments alone, and
 * paintEvent converts the results to Qt's coordinates. The text comes from the separately set
 * value and not from the segments, so the caller has to keep the two in step.
 */
#include "app/charts/KRPieChartView.h"

#include "app/charts/GXGraphLayout.h"
#include "app/charts/GXPath.h"
#include "core/data/KRColorExtension.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <algorithm>
#include <numbers>

KRPieChartView::KRPieChartView(QWidget* parent)
    : QWidget(parent), valueFont_(GXGraphLayout::systemFont(15)) {
    nonActiveSegmentColor_ = KRColorExtension::lightGrayColor();
    nonActiveSegmentColor_.setAlphaF(0.5);
}

void KRPieChartView::setNonActiveSegmentColor(const QColor& color) {
    if (color == nonActiveSegmentColor_) {
        return;
    }
    nonActiveSegmentColor_ = color;
    redrawIfVisible();
}

void KRPieChartView::setValue(std::optional<double> value) {
    value_ = value;
    redrawIfVisible();
}

void KRPieChartView::setSegments(std::vector<KRCircleSegment> segments) {
    segments_ = std::move(segments);
    redrawIfVisible();
}

// A hidden widget can skip the update: Qt paints it when it is shown, and paintEvent reads the
// current members.
void KRPieChartView::redrawIfVisible() {
    if (isVisible()) {
        update();
    }
}

KRPieChartView::Ring KRPieChartView::ringGeometry(const QSizeF& size, bool filled,
                                                  double arcWidth) {
    const double shorter = std::min(size.width(), size.height());
    Ring ring;
    // For a shorter side of 100, filled gives a stroke of 50 on radius 25, which covers everything
    // from the centre to the edge. An arc width of 10 gives radius 45 and a ring from 40 to 50.
    ring.lineWidth = filled ? shorter / 2 : arcWidth;
    ring.centre = QPointF(size.width() / 2, size.height() / 2);
    // The outer edge of the stroke touches the shorter side.
    ring.radius = (shorter - ring.lineWidth) / 2;
    return ring;
}

// Works on a copy, so segments() keeps the caller's order. Since the arcs share their start, the
// values are not added up: 0.7 and 0.3 show the smaller up to 0.3 and the larger from there to
// 0.7.
std::vector<KRCircleSegment> KRPieChartView::sortedSegments(std::vector<KRCircleSegment> segments) {
    std::stable_sort(
        segments.begin(), segments.end(),
        [](const KRCircleSegment& a, const KRCircleSegment& b) { return a.value > b.value; });
    return segments;
}

// Clockwise means a falling angle, so the end is below the start: 0.25 runs from pi / 2 to 0,
// which is 3 o'clock.
KRPieChartView::Arc KRPieChartView::arc(const KRCircleSegment& segment) {
    const double top = std::numbers::pi / 2;
    return Arc{top, top - segment.value * 2 * std::numbers::pi, segment.color};
}

QString KRPieChartView::valueText(std::optional<double> value, bool drawValue) {
    if (!value || !drawValue) {
        return QString();
    }
    // Rounds to the nearest percent, unlike the bar chart's read-out, which truncates: 0.376 shows
    // 38% here and 37% there.
    return QString::asprintf("%.0f%%", *value * 100);
}

// The height is fixed at 18 whatever the font. Taller text still shows whole, because it is
// painted centred and without clipping.
QRectF KRPieChartView::valueTextFrame(const QSizeF& size, double textWidth) {
    return QRectF((size.width() - textWidth) / 2, (size.height() - 18) / 2, textWidth, 18);
}

void KRPieChartView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QSizeF area(size());
    const Ring ring = ringGeometry(area, filled_, arcWidth_);
    const QPointF centre = GXPath::toTopDown(ring.centre, QPointF(), height());
    const QRectF circle(centre.x() - ring.radius, centre.y() - ring.radius, 2 * ring.radius,
                        2 * ring.radius);
    // Flat caps end the stroke exactly at the arc's angles; other caps would make each segment
    // look longer than its value.
    const auto stroke = [&](const QColor& color) {
        return QPen(color, ring.lineWidth, Qt::SolidLine, Qt::FlatCap);
    };
    painter.setBrush(Qt::NoBrush);
    painter.setPen(stroke(nonActiveSegmentColor_));
    painter.drawEllipse(circle);
    for (const KRCircleSegment& segment : sortedSegments(segments_)) {
        const Arc a = arc(segment);
        // Qt counts angles in degrees, anticlockwise from 3 o'clock as seen on the screen, so
        // the bottom-up angles carry over unchanged.
        const double start = a.startAngle * 180 / std::numbers::pi;
        // Negative for a positive value, which Qt draws clockwise: 0.25 starts at 90 and sweeps
        // -90.
        const double sweep = (a.endAngle - a.startAngle) * 180 / std::numbers::pi;
        QPainterPath path;
        // Without this move, arcTo would first draw a straight line from the path's origin to the
        // start of the arc.
        path.arcMoveTo(circle, start);
        path.arcTo(circle, start, sweep);
        painter.strokePath(path, stroke(a.color));
    }
    const QString text = valueText(value_, drawValue_);
    if (!text.isNull()) {
        painter.setFont(valueFont_);
        painter.setPen(KRColorExtension::textColor());
        const double width = QFontMetricsF(valueFont_).horizontalAdvance(text);
        painter.drawText(GXPath::toTopDown(valueTextFrame(area, width), QPointF(), height()),
                         Qt::AlignCenter | Qt::TextDontClip, text);
    }
}
