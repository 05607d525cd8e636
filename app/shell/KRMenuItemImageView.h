#pragma once

#include "app/shell/KRMenuItemView.h"

#include <QtCore/QPointer>
#include <QtGui/QImage>
#include <QtWidgets/QLabel>

// A menu-bar icon: the item's image in a square as high as the menu bar, scaled down (never up)
// to fit, keeping its proportions.
class KRMenuItemImageView : public KRMenuItemView {
    Q_OBJECT
public:
    KRMenuItemImageView(KRConstructionKey key, const KRMenuItem& menuItem);

    void setupUI() override;
    QSizeF intrinsicContentSize() const override;

    QLabel* imageView() const { return imageView_; }
    // The image as shown in bounds of the size.
    static QImage fittedImage(const QImage& image, const QSize& bounds);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void showImage();

    QImage image_;
    QPointer<QLabel> imageView_;
};
