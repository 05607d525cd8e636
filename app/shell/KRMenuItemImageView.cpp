/*
 * Shows a menu item's picture as a one-colour icon. setupUI() keeps the source image, and
 * showImage() fits it to the view, tints it and hands it to the label. Resizes and palette changes
 * run showImage() again from the untouched source, so repeated scaling does not lose quality and
 * the tint stays current.
 */
#include "app/shell/KRMenuItemImageView.h"

#include "core/data/KRColorExtension.h"

#include <QtCore/QEvent>
#include <QtGui/QPainter>
#include <QtGui/QPixmap>

KRMenuItemImageView::KRMenuItemImageView(KRConstructionKey key, const KRMenuItem& menuItem)
    : KRMenuItemView(key, menuItem) {}

void KRMenuItemImageView::setupUI() {
    image_ = menuItem().image();
    imageView_ = new QLabel(this);
    imageView_->setAlignment(Qt::AlignCenter);
    imageView_->setGeometry(rect());
    showImage();
}

QSizeF KRMenuItemImageView::intrinsicContentSize() const {
    return QSizeF(contentHeight(), contentHeight());
}

// An image of 44 x 22 in bounds of 22 x 22 becomes 22 x 11; one of 16 x 16 is returned as it is. A
// null image or empty bounds give a null image.
QImage KRMenuItemImageView::fittedImage(const QImage& image, const QSize& bounds) {
    if (image.isNull() || bounds.isEmpty()) {
        return QImage();
    }
    if (image.width() <= bounds.width() && image.height() <= bounds.height()) {
        return image;
    }
    return image.scaled(bounds, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

void KRMenuItemImageView::resizeEvent(QResizeEvent* event) {
    KRMenuItemView::resizeEvent(event);
    // The label exists only after setupUI(), so an earlier resize has nothing to lay out.
    if (imageView_) {
        imageView_->setGeometry(rect());
        showImage();
    }
}

QImage KRMenuItemImageView::templateImage(const QImage& image, const QColor& color) {
    if (image.isNull()) {
        return QImage();
    }
    QImage tinted(image.size(), QImage::Format_ARGB32_Premultiplied);
    tinted.setDevicePixelRatio(image.devicePixelRatio());
    tinted.fill(color);
    QPainter painter(&tinted);
    // DestinationIn keeps the colour already filled in and multiplies it by the image's alpha, so
    // only the transparency of the source matters, not its colours.
    painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    painter.drawImage(0, 0, image);
    return tinted;
}

void KRMenuItemImageView::changeEvent(QEvent* event) {
    KRMenuItemView::changeEvent(event);
    if (event->type() == QEvent::PaletteChange && imageView_) {
        showImage();
    }
}

void KRMenuItemImageView::showImage() {
    const QImage fitted =
        templateImage(fittedImage(image_, size()), KRColorExtension::labelColor());
    // A null result sets an empty pixmap, which clears any icon shown before.
    imageView_->setPixmap(fitted.isNull() ? QPixmap() : QPixmap::fromImage(fitted));
}
