#pragma once

#include <QtGui/QPixmap>
#include <QtWidgets/QWidget>

// An image stretched over the whole view, clipped to rounded corners.
class KRImageView : public QWidget {
    Q_OBJECT
public:
    explicit KRImageView(QWidget* parent = nullptr);

    const QPixmap& image() const { return image_; }
    void setImage(const QPixmap& image);
    double cornerRadius() const { return cornerRadius_; }
    void setCornerRadius(double radius);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap image_;
    double cornerRadius_ = 0;
};
