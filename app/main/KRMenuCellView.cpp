/*
 * Lays out an icon beside a title and colours both alike for the current appearance. The setters
 * only store their values; updateUI takes the colour afresh, tints the icon's shape, scales it and
 * fills the labels, so it must run after a setter or an appearance change.
 */
#include "app/main/KRMenuCellView.h"

#include "core/data/KRColorExtension.h"
#include "platform/ui/KRNibRegistry.h"
#include "platform/ui/KRUIMetrics.h"

#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>

// The initialiser is there for its side effect: it registers loadNib during static initialisation.
const bool KRMenuCellView::nibRegistered_ = KRNibRegistry::shared().registerNib<KRMenuCellView>(
    QStringLiteral("KRMenuCellView"), &KRMenuCellView::loadNib);

KRMenuCellView::KRMenuCellView(KRConstructionKey key) : KRTableCellView(key) {}

QWidget* KRMenuCellView::loadNib(KRMenuCellView& owner) {
    auto* root = new QWidget;
    auto* layout = new QHBoxLayout(root);
    // Inside the row's selection, which is inset by 10 on each side.
    layout->setContentsMargins(24, 0, 18, 0);
    layout->setSpacing(12);
    owner.imageView_ = new QLabel(root);
    owner.imageView_->setFixedSize(kIconSize, kIconSize);
    owner.imageView_->setAlignment(Qt::AlignCenter);
    owner.textField_ = new QLabel(root);
    owner.textField_->setFont(KRUIMetrics::systemFont(14));
    // Lets the layout make the label narrower than its text, so a long title cannot force the row
    // wider.
    owner.textField_->setMinimumWidth(1);
    layout->addWidget(owner.imageView_);
    layout->addWidget(owner.textField_, 1);
    return root;
}

QColor KRMenuCellView::textColor() {
    return KRColorExtension::colorFromLightStyleColor(
        KRColorExtension::colorWithHexString(QStringLiteral("464646")), Qt::white);
}

QPixmap KRMenuCellView::tinted(const QPixmap& icon, const QColor& color) {
    if (icon.isNull()) {
        return icon;
    }
    QPixmap result(icon.size());
    // Set before the painter is opened, so that drawing uses the same logical coordinates as the
    // icon.
    result.setDevicePixelRatio(icon.devicePixelRatio());
    result.fill(Qt::transparent);
    QPainter painter(&result);
    painter.drawPixmap(0, 0, icon);
    // SourceIn keeps the alpha already drawn and replaces the colour, so transparent parts stay
    // transparent.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    // The rectangle is in logical units: an icon of 44 pixels at ratio 2 is filled as 22 by 22.
    painter.fillRect(QRectF(QPointF(0, 0), QSizeF(icon.size()) / icon.devicePixelRatio()), color);
    return result;
}

// Scales in device pixels and then restores the ratio. For side 22 and ratio 2 the box is 44
// pixels, so an 88 by 44 icon becomes 44 by 22 pixels and shows as 22 by 11.
QPixmap KRMenuCellView::fitted(const QPixmap& icon, int side) {
    if (icon.isNull()) {
        return icon;
    }
    const qreal ratio = icon.devicePixelRatio();
    QPixmap scaled =
        icon.scaled(QSize(side, side) * ratio, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    scaled.setDevicePixelRatio(ratio);
    return scaled;
}

void KRMenuCellView::setTextColor(QLabel& label, const QColor& color) {
    QPalette palette = label.palette();
    palette.setColor(QPalette::WindowText, color);
    label.setPalette(palette);
}

void KRMenuCellView::updateUI() {
    const QColor color = textColor();
    setTextColor(*textField_, color);
    textField_->setText(title_);
    imageView_->setPixmap(fitted(tinted(icon_, color), kIconSize));
}
