#include "app/shell/KRMenuItemImageView.h"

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
    if (imageView_) {
        imageView_->setGeometry(rect());
        showImage();
    }
}

void KRMenuItemImageView::showImage() {
    const QImage fitted = fittedImage(image_, size());
    imageView_->setPixmap(fitted.isNull() ? QPixmap() : QPixmap::fromImage(fitted));
}
