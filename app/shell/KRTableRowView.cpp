/*
 * Paints a row's selection from three pieces of state: the mode, the selected flag and the
 * highlight style. The setters store a value and ask for a repaint; the paint event then takes the
 * shape and the colour for the mode from two static functions that need no widget, and fills a
 * single path.
 */
#include "app/shell/KRTableRowView.h"

#include "core/data/KRThemeManager.h"
#include "platform/ui/KRUIMetrics.h"

#include <QtGui/QPaintEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

KRTableRowView::KRTableRowView(QWidget* parent) : QWidget(parent) {}

void KRTableRowView::setMode(unsigned mode) {
    mode_ = mode;
    update();
}

void KRTableRowView::setSelected(bool selected) {
    selected_ = selected;
    update();
}

void KRTableRowView::setSelectionHighlightStyle(SelectionHighlightStyle style) {
    highlightStyle_ = style;
    update();
}

std::optional<KRTableRowView::SelectionShape> KRTableRowView::selectionShape(unsigned mode,
                                                                             const QRectF& bounds) {
    switch (mode) {
    case 0:
        // A row of 200 by 30 gets a rectangle of 180 by 25 that starts at (10, 2.5).
        return SelectionShape{bounds.adjusted(10, 2.5, -10, -2.5), 5};
    case 1:
        return SelectionShape{bounds, 0};
    case 2: {
        // Placed 10 above the bottom edge, 2 below the top.
        const QRectF fromBottom(10, 10, bounds.width() - 20, bounds.height() - 12);
        // Flipped within the row's height first, then moved to where the bounds begin. A row of
        // 200 by 50 gets 180 by 38, from 2 to 40 down the row.
        return SelectionShape{
            KRUIMetrics::flippedRect(fromBottom, bounds.height()).translated(bounds.topLeft()), 5};
    }
    default:
        return std::nullopt;
    }
}

QColor KRTableRowView::selectionColor(unsigned mode, bool dark) {
    // This grey is opaque and hides what lies beneath; the colours of the other modes are
    // translucent and tint it.
    if (mode == 1) {
        // Dark enough that the secondary text of a row keeps 4.5:1 on it.
        const double white = dark ? 0.22 : 0.9;
        return QColor::fromRgbF(white, white, white);
    }
    // A darker shade is lost on the dark sidebar: there the selection lightens.
    return dark ? QColor::fromRgbF(1, 1, 1, 0.12) : QColor::fromRgbF(0, 0, 0, 0.1);
}

void KRTableRowView::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    if (selected_) {
        drawSelectionInRect(painter, event->rect());
    }
}

void KRTableRowView::drawSelectionInRect(QPainter& painter, const QRectF&) {
    if (highlightStyle_ == SelectionHighlightStyleNone) {
        return;
    }
    // Taken from the whole row and not from the dirty part, so a partial repaint keeps the corners
    // in place.
    const auto shape = selectionShape(mode_, rect());
    if (!shape) {
        return;
    }
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(shape->rect, shape->radius, shape->radius);
    painter.fillPath(path, selectionColor(mode_, KRThemeManager::isDarkMode()));
}
