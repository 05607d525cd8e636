#pragma once

#include "app/shell/KRMenuItemView.h"

#include <QtCore/QPointer>
#include <QtGui/QImage>
#include <QtWidgets/QLabel>

// A menu-bar icon: the item's image in a square as high as the menu bar, scaled down (never up)
// to fit, keeping its proportions. The image is a template: its shape is drawn in the label
// colour, so it reads on a light and on a dark bar.
class KRMenuItemImageView : public KRMenuItemView {
    Q_OBJECT
public:
    KRMenuItemImageView(KRConstructionKey key, const KRMenuItem& menuItem);

    void setupUI() override;
    QSizeF intrinsicContentSize() const override;

    QLabel* imageView() const { return imageView_; }
    // The image as shown in bounds of the size.
    static QImage fittedImage(const QImage& image, const QSize& bounds);
    // The image's shape filled with the colour.
    static QImage templateImage(const QImage& image, const QColor& color);

protected:
    void resizeEvent(QResizeEvent* event) override;
    // The label colour follows the appearance.
    void changeEvent(QEvent* event) override;

private:
    void showImage();

    QImage image_;
    QPointer<QLabel> imageView_;
};
