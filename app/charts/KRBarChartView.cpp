/*
 * Turns a list of values into bar geometry and paints it, with a percentage beside the pointer.
 * Static functions compute the geometry in bottom-up coordinates and draw nothing. paintEvent
 * rebuilds it from the widget's current size each time, so no layout is cached, and uses the same
 * bars for drawing and for finding the one under the pointer. The event handlers and setValues
 * only store state and schedule a repaint. Coordinates are flipped to Qt's top-down system at the
 * drawing calls, and the other way when a pointer position is stored.
 */
#include "app/charts/KRBarChartView.h"

#include "app/charts/GXGraphLayout.h"
#include "app/charts/GXPath.h"
#include "core/data/KRColorExtension.h"

#include <QtGui/QEnterEvent>
#include <QtGui/QFontMetricsF>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kBackgroundRadius = 3;
constexpr double kBarRadius = 1;
constexpr double kGap = 2;
// Below this height a bar is one solid rectangle instead of cells.
constexpr double kCompactHeight = 30;
// Around the read-out's text on its plate.
constexpr double kReadoutPadding = 2;

// Clamps the point to the rectangle shrunk by the radius and measures the distance to the result,
// which is zero unless the point lies in a corner or edge strip. With radius 3 and a corner at (0,
// 0), the point (1, 1) clamps to (3, 3): 4 + 4 = 8 is within 9, so it is inside, while (0, 0)
// gives 18 and is outside.
bool roundedRectContains(const QRectF& rect, double radius, const QPointF& point) {
    if (!rect.contains(point)) {
        return false;
    }
    // Limiting the radius to half of each side keeps the lower bound of the clamps below from
    // passing the upper one, which std::clamp does not allow.
    const double r = std::min({radius, rect.width() / 2, rect.height() / 2});
    const double cx = std::clamp(point.x(), rect.left() + r, rect.right() - r);
    const double cy = std::clamp(point.y(), rect.top() + r, rect.bottom() - r);
    const double dx = point.x() - cx;
    const double dy = point.y() - cy;
    return dx * dx + dy * dy <= r * r;
}

} // namespace

KRBarChartView::KRBarChartView(QWidget* parent) : QWidget(parent) {
    // Without tracking, Qt sends move events only while a button is held, and the read-out would
    // not follow a hovering pointer.
    setMouseTracking(true);
}

void KRBarChartView::setValues(std::vector<KRBarValue> values) {
    values_ = std::move(values);
    update();
}

std::vector<KRBarChartView::Bar> KRBarChartView::bars(const QSizeF& size,
                                                      const std::vector<KRBarValue>& values) {
    std::vector<Bar> bars;
    const double w = size.width();
    const double h = size.height();
    const auto n = static_cast<double>(values.size());
    if (values.empty()) {
        return bars;
    }
    // Each bar gives up one gap, the last one too: 4 bars in a width of 100 are 23 wide, start 25
    // apart and end at 98.
    const double b = (w - kGap * n) / n;
    // Too narrow for the bars: drawing them would give negative widths.
    if (b <= 0) {
        return bars;
    }
    const double c = cellHeight(h);
    for (std::size_t i = 0; i < values.size(); ++i) {
        const KRBarValue& value = values[i];
        Bar bar;
        const double x = static_cast<double>(i) * (b + kGap);
        bar.background = QRectF(x, 0, b, h);
        bar.value = value.value;
        bar.color = value.color.isValid() ? value.color : KRColorExtension::controlAccentColor();
        const double innerWidth = b - 4;
        // A low chart with a zero value fails this test and goes on to the cells, which are then
        // all unlit. Where neither branch fits, the bar keeps its background only.
        if (h < kCompactHeight && value.value * (h - 2) > 0) {
            if (innerWidth > 0) {
                bar.solid = QRectF(x + 2, 1, innerWidth, value.value * (h - 2));
            }
        } else if (innerWidth > 0 && c > 0) {
            // The loop below stops at kCellCount, so a count above 16 lights every cell and a
            // negative one lights none.
            const int lit = litCellCount(value.value);
            double y = 2;
            for (int cell = 0; cell < kCellCount; ++cell) {
                bar.cells.push_back({QRectF(x + 2, y, innerWidth, c), cell < lit});
                y += c + 1;
            }
        }
        bars.push_back(std::move(bar));
    }
    return bars;
}

int KRBarChartView::litCellCount(double value) {
    // Halves round away from zero: 0.47 lights 8 cells (7.52), 0.03 none (0.48).
    return static_cast<int>(std::round(value * kCellCount));
}

double KRBarChartView::cellHeight(double chartHeight) {
    // Leaves 2 points free below the first cell and above the last, with 1 point between cells.
    // For a height of 99 this is 96 / 16 - 1 = 5: the cells start at 2, 8, 14 and so on, and the
    // last one ends at 97. At a height of 19 or less the result is not positive, and bars() adds
    // no cells.
    return (chartHeight - 3) / kCellCount - 1;
}

std::optional<std::size_t> KRBarChartView::barAtPoint(const std::vector<Bar>& bars,
                                                      const QPointF& point) {
    for (std::size_t i = 0; i < bars.size(); ++i) {
        if (roundedRectContains(bars[i].background, kBackgroundRadius, point)) {
            return i;
        }
    }
    return std::nullopt;
}

QString KRBarChartView::readoutText(double value) {
    // The percentage truncated toward zero, without losing a whole percent to a product such
    // as 0.29 * 100 = 28.999999999999996.
    const double percent = value * 100;
    // The nudge has the sign of the value and grows with its size, so it outweighs the rounding
    // error of the product but is far too small to lift 28.9 to 29.
    const double nudged = percent + std::copysign(1e-9 * std::max(1.0, std::abs(percent)), percent);
    return QString::asprintf("%d%%", static_cast<int>(std::trunc(nudged)));
}

QRectF KRBarChartView::readoutFrame(const QSizeF& size, const QPointF& cursor,
                                    const QSizeF& textSize) {
    // Like a string drawn at a point: the lower left corner 4 points up and right of the pointer,
    // or left of it where the read-out would pass the right edge; moved down where it would pass
    // the top.
    const QSizeF plate = textSize.grownBy(
        QMarginsF(kReadoutPadding, kReadoutPadding, kReadoutPadding, kReadoutPadding));
    double x = cursor.x() + 4;
    // In a chart 100 wide, a plate 30 wide for a pointer at 80 would end at 114, so it goes to 80
    // - 4 - 30 = 46.
    if (x + plate.width() > size.width()) {
        x = cursor.x() - 4 - plate.width();
    }
    // The inner maximum keeps the upper bound at 0 or more, so a plate larger than the chart
    // starts at 0.
    x = std::clamp(x, 0.0, std::max(0.0, size.width() - plate.width()));
    const double y = std::clamp(cursor.y() + 4, 0.0, std::max(0.0, size.height() - plate.height()));
    return QRectF(QPointF(x, y), plate);
}

void KRBarChartView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const double h = height();
    const std::vector<Bar> all = bars(QSizeF(size()), values_);
    const QColor background = KRColorExtension::colorFromLightStyleColor(
        QColor::fromRgbF(0.8, 0.8, 0.8), KRColorExtension::underPageBackgroundColor());
    const QColor unlit = KRColorExtension::controlBackgroundColor();
    const auto topDown = [h](const QRectF& rect) { return GXPath::toTopDown(rect, QPointF(), h); };
    for (const Bar& bar : all) {
        painter.setBrush(background);
        painter.drawRoundedRect(topDown(bar.background), kBackgroundRadius, kBackgroundRadius);
        if (bar.solid) {
            painter.setBrush(bar.color);
            painter.drawRoundedRect(topDown(*bar.solid), kBarRadius, kBarRadius);
        }
        for (const Cell& cell : bar.cells) {
            painter.setBrush(cell.lit ? bar.color : unlit);
            painter.drawRoundedRect(topDown(cell.rect), kBarRadius, kBarRadius);
        }
    }
    // The stored position outlives the pointer's visit, so this flag alone decides whether a
    // read-out may be drawn.
    if (!cursorActive_) {
        return;
    }
    if (const auto index = barAtPoint(all, cursor_)) {
        const QString text = readoutText(all[*index].value);
        const QFont font = GXGraphLayout::systemFont(13);
        const QFontMetricsF metrics(font);
        const QRectF frame = readoutFrame(
            QSizeF(size()), cursor_, QSizeF(metrics.horizontalAdvance(text), metrics.height()));
        // On a plate of the unlit cells' colour, so the text reads over the bars it covers.
        painter.setBrush(unlit);
        painter.drawRoundedRect(topDown(frame), kBarRadius + 2, kBarRadius + 2);
        painter.setFont(font);
        // The pen is set only after the plate is drawn, which therefore has no outline.
        painter.setPen(KRColorExtension::labelColor());
        painter.drawText(topDown(frame), Qt::AlignCenter | Qt::TextDontClip, text);
    }
}

void KRBarChartView::moveCursor(const QPointF& position) {
    // Flips y to match the bar geometry: in a chart 100 high, an event at y 10 is stored as 90.
    cursor_ = QPointF(position.x(), height() - position.y());
    update();
}

void KRBarChartView::enterEvent(QEnterEvent* event) {
    cursorActive_ = true;
    // Stores the entry position at once, so the first paint does not use the place where the
    // pointer last left.
    moveCursor(event->position());
}

void KRBarChartView::mouseMoveEvent(QMouseEvent* event) {
    moveCursor(event->position());
}

void KRBarChartView::leaveEvent(QEvent*) {
    cursorActive_ = false;
    update();
}
