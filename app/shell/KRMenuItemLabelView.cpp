/*
 * Paints a short label as a vertical stack of letters. At each paint the text comes from the item
 * or the menu title, labelText() shortens it, and letterLayout() gives each letter its rectangle.
 */
#include "app/shell/KRMenuItemLabelView.h"

#include "core/data/KRColorExtension.h"
#include "platform/ui/KRUIMetrics.h"

#include <QtGui/QPainter>

KRMenuItemLabelView::KRMenuItemLabelView(KRConstructionKey key, const KRMenuItem& menuItem)
    : KRMenuItemView(key, menuItem) {}

QSizeF KRMenuItemLabelView::intrinsicContentSize() const {
    return QSizeF(width, contentHeight());
}

QFont KRMenuItemLabelView::labelFont() {
    QFont font = KRUIMetrics::font(QStringLiteral("Helvetica"), 7);
    if (font.family().isEmpty()) {
        font = KRUIMetrics::systemFont(7, QFont::Light);
    }
    return font;
}

QString KRMenuItemLabelView::labelText(const QString& text) {
    return text.left(3).toUpper();
}

// Works from the last letter upwards, measuring from the bottom edge. For "CPU" at height 22 and 7
// points, U starts at (22 - 21) / 2 = 0.5, P at 7 and C at 13.5. Prepending restores the reading
// order.
QList<KRMenuItemLabelView::Letter>
KRMenuItemLabelView::letterLayout(const QString& text, const QSizeF& size, double pointSize) {
    QList<Letter> letters;
    double y = (size.height() - 3 * pointSize) / 2;
    for (qsizetype i = text.size() - 1; i >= 0; --i) {
        const QRectF fromBottom(0, y, size.width(), pointSize);
        letters.prepend({text.mid(i, 1), KRUIMetrics::flippedRect(fromBottom, size.height())});
        y += pointSize - 0.5;
    }
    return letters;
}

void KRMenuItemLabelView::paintEvent(QPaintEvent*) {
    QString text = menuItem().value();
    // Only a null value falls back to the menu title; an empty but non-null one draws nothing.
    if (text.isNull() && menu()) {
        text = menu()->title();
    }
    const QFont font = labelFont();
    QPainter painter(this);
    painter.setFont(font);
    painter.setPen(KRColorExtension::labelColor());
    for (const Letter& letter :
         letterLayout(labelText(text), QSizeF(size()), KRUIMetrics::pointSize(font))) {
        painter.drawText(letter.rect, Qt::AlignHCenter | Qt::AlignTop | Qt::TextDontClip,
                         letter.character);
    }
}
