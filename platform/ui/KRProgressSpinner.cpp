/*
 * Draws a ring of fading spokes that a timer turns step by step. Each tick of the timer advances
 * step_ and asks for a repaint, and paintEvent derives the brightness of the spokes from it.
 */
#include "platform/ui/KRProgressSpinner.h"

#include <QtCore/QTimerEvent>
#include <QtGui/QPainter>

#include <algorithm>

namespace {
constexpr int kSpokes = 12;
}

KRProgressSpinner::KRProgressSpinner(QWidget* parent) : QWidget(parent) {}

void KRProgressSpinner::startAnimation() {
    // Twelve steps of 80 ms make a turn in 960 ms. Starting again restarts the one timer, and
    // step_ carries on from where it stood.
    timer_.start(80, this);
}

void KRProgressSpinner::stopAnimation() {
    timer_.stop();
    // Repaints once more, now with all spokes equally dim.
    update();
}

void KRProgressSpinner::timerEvent(QTimerEvent* event) {
    if (event->timerId() == timer_.timerId()) {
        step_ = (step_ + 1) % kSpokes;
        update();
    }
}

void KRProgressSpinner::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double side = std::min(width(), height());
    painter.translate(width() / 2.0, height() / 2.0);
    QColor color = palette().color(QPalette::Light);
    for (int i = 0; i < kSpokes; ++i) {
        // The spoke at the current step is the brightest; the others fade behind it.
        const int age = (step_ - i + kSpokes) % kSpokes;
        // At step 0, spoke 0 has age 0 and alpha 1, spoke 11 has age 1 and alpha 0.92, and spoke 1
        // has age 11 and alpha 0.08. Adding kSpokes keeps the remainder from going negative.
        color.setAlphaF(isAnimating() ? 1.0 - age / static_cast<double>(kSpokes) : 0.4);
        painter.setPen(QPen(color, side / 12, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(0, -side * 0.22), QPointF(0, -side * 0.42));
        painter.rotate(360.0 / kSpokes);
    }
}
