/*
 * Draws up to three letters stacked in a narrow menu-bar column. Each paint picks the text,
 * derives a font from the current height, and has the layout turn the shortened text into baseline
 * origins, which are then drawn one by one. Font choice and layout measure capitals with the same
 * rounded-up height, so a size accepted as fitting still fits once laid out.
 */
#include "app/shell/KRMenuItemLabelView.h"

#include "core/data/KRColorExtension.h"
#include "platform/ui/KRUIMetrics.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kLargestSize = 7;
constexpr int kSmallestSize = 4;
constexpr int kSlotCount = 3;
constexpr double kLeastGap = 1;
constexpr double kMostGap = 2;
// The widest capital of the fonts at hand.
const QString kWidestCapital = QStringLiteral("W");

// Rounded up to a whole number, so that the slots and their baselines fall on whole pixels.
double capitalHeight(const QFontMetricsF& metrics) {
    return std::ceil(metrics.capHeight());
}

} // namespace

KRMenuItemLabelView::KRMenuItemLabelView(KRConstructionKey key, const KRMenuItem& menuItem)
    : KRMenuItemView(key, menuItem) {}

QSizeF KRMenuItemLabelView::intrinsicContentSize() const {
    return QSizeF(width, contentHeight());
}

void KRMenuItemLabelView::setTextColor(const QColor& color) {
    textColor_ = color;
    update();
}

QFont KRMenuItemLabelView::labelFont(double height) {
    QFont font = KRUIMetrics::font(QStringLiteral("Helvetica"), kLargestSize);
    if (font.family().isEmpty()) {
        font = KRUIMetrics::systemFont(kLargestSize);
    }
    // Stems snapped to whole pixels: a letter 5 pixels high is otherwise a smear of half-tones.
    font.setHintingPreference(QFont::PreferFullHinting);
    for (int size = kLargestSize; size > kSmallestSize; --size) {
        font.setPixelSize(size);
        const QFontMetricsF metrics(font);
        // Two pixels of the height stay free: at 22, capitals 6 high just fit, as 3 * 6 + 2 * 1 =
        // 20. The width tested below is the class constant, not the widget's current width.
        const bool fitsHeight =
            kSlotCount * capitalHeight(metrics) + (kSlotCount - 1) * kLeastGap <= height - 2;
        if (fitsHeight && metrics.horizontalAdvance(kWidestCapital) <= width) {
            break;
        }
    }
    return font;
}

QString KRMenuItemLabelView::labelText(const QString& text) {
    // Upper-casing can lengthen the text ("ß" becomes "SS"), which is why the layout limits the
    // count again.
    return text.left(kSlotCount).toUpper();
}

QList<KRMenuItemLabelView::Letter>
KRMenuItemLabelView::letterLayout(const QString& text, const QSizeF& size, const QFont& font) {
    const QFontMetricsF metrics(font);
    const double cap = capitalHeight(metrics);
    const double gap =
        std::clamp(std::floor((size.height() - 2 - kSlotCount * cap) / 2), kLeastGap, kMostGap);
    const double span = kSlotCount * cap + (kSlotCount - 1) * gap;
    const double top = std::floor((size.height() - span) / 2);
    QList<Letter> letters;
    const qsizetype count = std::min<qsizetype>(text.size(), kSlotCount);
    for (qsizetype i = 0; i < count; ++i) {
        const QString character = text.mid(i, 1);
        // Short texts skip the upper slots. At height 22 with capitals 5 high, the gap is 2, the
        // span 19 and the top 1, so two letters take slots 1 and 2, with baselines at 13 and 20.
        const auto slot = static_cast<double>(kSlotCount - count + i);
        const QPointF origin(std::round((size.width() - metrics.horizontalAdvance(character)) / 2),
                             top + cap + slot * (cap + gap));
        letters.append(
            {character, origin, metrics.tightBoundingRect(character).translated(origin)});
    }
    return letters;
}

void KRMenuItemLabelView::paintEvent(QPaintEvent*) {
    QString text = menuItem().value();
    // Only a null value falls back on the menu's title; an empty one draws nothing.
    if (text.isNull() && menu()) {
        text = menu()->title();
    }
    const QFont font = labelFont(height());
    QPainter painter(this);
    painter.setFont(font);
    QColor color = textColor_;
    if (!color.isValid()) {
        // Strokes a pixel wide read only at the colour's full strength.
        color = KRColorExtension::labelColor();
        color.setAlpha(255);
    }
    painter.setPen(color);
    for (const Letter& letter : letterLayout(labelText(text), QSizeF(size()), font)) {
        painter.drawText(letter.origin, letter.character);
    }
}
