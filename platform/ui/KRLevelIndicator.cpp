/*
 * Paints a horizontal bar whose length is the value's share of the range and whose colour follows
 * the level. The setters store through setAndUpdate(), which asks for a repaint only on a change,
 * and paintEvent() works out length and colour afresh, so the setters may be called in any order.
 */
#include "platform/ui/KRLevelIndicator.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <algorithm>
#include <cmath>

KRLevelIndicator::KRLevelIndicator(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void KRLevelIndicator::setMinValue(double value) {
    setAndUpdate(minValue_, value);
}
void KRLevelIndicator::setMaxValue(double value) {
    setAndUpdate(maxValue_, value);
}
void KRLevelIndicator::setDoubleValue(double value) {
    setAndUpdate(value_, value);
}
void KRLevelIndicator::setWarningValue(double value) {
    setAndUpdate(warningValue_, value);
}
void KRLevelIndicator::setCriticalValue(double value) {
    setAndUpdate(criticalValue_, value);
}
void KRLevelIndicator::setFillColor(const QColor& color) {
    setAndUpdate(fillColor_, color);
}
void KRLevelIndicator::setWarningFillColor(const QColor& color) {
    setAndUpdate(warningFillColor_, color);
}
void KRLevelIndicator::setCriticalFillColor(const QColor& color) {
    setAndUpdate(criticalFillColor_, color);
}

KRLevelIndicator::Level KRLevelIndicator::level() const {
    // Critical is tested first, so it wins when both marks are reached. With marks 70 and 90, a
    // value of 70 gives Warning and 95 gives Critical.
    if (value_ >= criticalValue_) {
        return Level::Critical;
    }
    if (value_ >= warningValue_) {
        return Level::Warning;
    }
    return Level::Normal;
}

QColor KRLevelIndicator::currentFillColor() const {
    switch (level()) {
    case Level::Critical:
        return criticalFillColor_;
    case Level::Warning:
        return warningFillColor_;
    case Level::Normal:
        break;
    }
    return fillColor_;
}

double KRLevelIndicator::fraction() const {
    const double span = maxValue_ - minValue_;
    // Written as a negation so that a NaN span also ends here, as an empty or reversed range does.
    if (!(span > 0)) {
        return 0;
    }
    const double share = (value_ - minValue_) / span;
    // std::clamp would pass NaN through. In a range of 20 to 100, 40 gives 0.25, and 140 gives
    // 1.5, cut to 1.
    return std::isnan(share) ? 0 : std::clamp(share, 0.0, 1.0);
}

QSize KRLevelIndicator::sizeHint() const {
    return QSize(120, 6);
}

void KRLevelIndicator::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset keeps the smoothed edge inside the widget: 120 by 6 leaves a track of
    // 119 by 5, radius 2.5.
    const QRectF track = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const double radius = track.height() / 2;
    QColor trackColor = palette().color(QPalette::WindowText);
    trackColor.setAlphaF(0.12);
    QPainterPath trackPath;
    trackPath.addRoundedRect(track, radius, radius);
    painter.fillPath(trackPath, trackColor);
    const double filled = track.width() * fraction();
    if (filled <= 0) {
        return;
    }
    // The fill is a plain rectangle; the clip rounds it where it meets the track's ends.
    painter.setClipPath(trackPath);
    painter.fillRect(QRectF(track.left(), track.top(), filled, track.height()), currentFillColor());
}
