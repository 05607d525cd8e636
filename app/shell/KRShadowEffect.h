#pragma once

#include <QtCore/QPoint>
#include <QtCore/QPointF>
#include <QtCore/QSize>
#include <QtGui/QColor>
#include <QtGui/QImage>
#include <QtGui/QTransform>
#include <QtWidgets/QGraphicsEffect>

// A drop shadow under a widget, drawn as the toolkit's own drop shadow draws it, from a picture
// kept between repaints: the widget is painted whole and the blur runs again only when the
// widget's size, the painter's scale or the shadow's look changes; otherwise only what needs
// painting is painted, over the kept shadow, when a child of the widget repaints. The widget's
// outline (its alpha) is taken to stay as it is while its size does, as it does for a box
// filled with an opaque colour.
class KRShadowEffect : public QGraphicsEffect {
    Q_OBJECT
public:
    explicit KRShadowEffect(QObject* parent = nullptr);

    QColor color() const { return color_; }
    void setColor(const QColor& color);
    QPointF offset() const { return offset_; }
    void setOffset(const QPointF& offset);
    // The toolkit's blur radius in pixels.
    double blurRadius() const { return blurRadius_; }
    void setBlurRadius(double radius);

    QRectF boundingRectFor(const QRectF& rect) const override;

    // How many times the shadow's picture has been made.
    int shadowsMade() const { return shadowsMade_; }

protected:
    void draw(QPainter* painter) override;

private:
    struct Key {
        QSize size;
        // The painter's scale and rotation, without its translation.
        QTransform scale;
        qreal devicePixelRatio = 0;
        bool operator==(const Key&) const = default;
    };

    QImage makeShadow(const QPixmap& source) const;
    void changed();

    QColor color_ = QColor(63, 63, 63, 180);
    QPointF offset_ = QPointF(8, 8);
    double blurRadius_ = 1;
    QImage shadow_;
    Key shadowKey_;
    // Where the shadow's picture lies on the device from the widget's origin.
    QPoint shadowAt_;
    int shadowsMade_ = 0;
};
