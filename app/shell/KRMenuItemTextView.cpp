/*
 * Measures and paints a single value in the system font. textWidth() sets the width the view asks
 * for, and paintEvent() centres the text in the size the view actually gets, reading the item's
 * value anew each time.
 */
#include "app/shell/KRMenuItemTextView.h"

#include "core/data/KRColorExtension.h"
#include "platform/ui/KRUIMetrics.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>

#include <cmath>
#include <limits>

KRMenuItemTextView::KRMenuItemTextView(KRConstructionKey key, const KRMenuItem& menuItem)
    : KRMenuItemView(key, menuItem) {}

QFont KRMenuItemTextView::textFont() {
    return KRUIMetrics::systemFont(13);
}

double KRMenuItemTextView::textWidth(const QString& value) {
    if (value.isEmpty()) {
        return 0;
    }
    // The huge bounds keep the measurement from being limited by the available room. Rounding up,
    // say 30.2 to 31, leaves space for the last glyph.
    const double unbounded = std::numeric_limits<int>::max();
    const QRectF bounds =
        QFontMetricsF(textFont())
            .boundingRect(QRectF(0, 0, unbounded, unbounded), Qt::AlignLeft | Qt::AlignTop, value);
    return std::ceil(bounds.width());
}

QSizeF KRMenuItemTextView::intrinsicContentSize() const {
    return QSizeF(textWidth(menuItem().value()), contentHeight());
}

// Both calls are needed: update() repaints the value, and updateGeometry() makes a parent layout
// ask for the new size hint.
void KRMenuItemTextView::updateUI() {
    update();
    updateGeometry();
}

void KRMenuItemTextView::paintEvent(QPaintEvent*) {
    const QString& value = menuItem().value();
    if (value.isEmpty()) {
        return;
    }
    QPainter painter(this);
    painter.setFont(textFont());
    painter.setPen(KRColorExtension::labelColor());
    const QSizeF text = QFontMetricsF(textFont()).size(Qt::TextSingleLine, value);
    const QRectF area((width() - text.width()) / 2, (height() - text.height()) / 2, text.width(),
                      text.height());
    painter.drawText(area, Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, value);
}
