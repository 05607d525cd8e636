/*
 * Draws a blurred, coloured shadow beneath a widget and keeps it as an image between paints. The
 * setters drop that image when a value really changes; the next draw() renders the widget to a
 * pixmap, has makeShadow() build a new image from its outline, and remembers its place relative to
 * the widget. While the key matches, later draws place the stored image and let the source paint
 * itself.
 */
#include "app/shell/KRShadowEffect.h"

#include <QtGui/QPainter>
#include <QtGui/QPixmap>

// The toolkit's blur, the one its own drop shadow uses, so the shadow looks exactly as it did.
Q_WIDGETS_EXPORT void qt_blurImage(QPainter* p, QImage& blurImage, qreal radius, bool quality,
                                   bool alphaOnly, int transposed = 0);

KRShadowEffect::KRShadowEffect(QObject* parent) : QGraphicsEffect(parent) {}

void KRShadowEffect::setColor(const QColor& color) {
    if (color_ == color) {
        return;
    }
    color_ = color;
    changed();
}

void KRShadowEffect::setOffset(const QPointF& offset) {
    if (offset_ == offset) {
        return;
    }
    offset_ = offset;
    updateBoundingRect();
    changed();
}

void KRShadowEffect::setBlurRadius(double radius) {
    if (blurRadius_ == radius) {
        return;
    }
    blurRadius_ = radius;
    updateBoundingRect();
    changed();
}

// The union keeps the widget inside even when the offset exceeds the blur. A 100 x 40 rect at (0,
// 0) with offset (0, 0.5) and radius 2 becomes x -2 to 102, y -1.5 to 42.5.
QRectF KRShadowEffect::boundingRectFor(const QRectF& rect) const {
    return rect.united(
        rect.translated(offset_).adjusted(-blurRadius_, -blurRadius_, blurRadius_, blurRadius_));
}

void KRShadowEffect::changed() {
    shadow_ = QImage();
    update();
}

void KRShadowEffect::draw(QPainter* painter) {
    if (blurRadius_ <= 0 && offset_.isNull()) {
        drawSource(painter);
        return;
    }
    const QTransform transform = painter->worldTransform();
    const QPaintDevice* device = painter->device();
    // The translation is left out of the key, so a widget that merely moves reuses its shadow.
    const Key key{
        sourceBoundingRect(Qt::LogicalCoordinates).size().toSize(),
        QTransform(transform.m11(), transform.m12(), transform.m21(), transform.m22(), 0, 0),
        device ? device->devicePixelRatio() : 1.0};
    // The widget's origin on the device: the shadow keeps its place relative to it.
    const QPoint origin = transform.map(QPoint(0, 0));
    if (shadow_.isNull() || !(key == shadowKey_)) {
        // The whole widget once, in device coordinates so it is never scaled, for its outline.
        QPoint at;
        const QPixmap pixmap = sourcePixmap(Qt::DeviceCoordinates, &at, PadToEffectiveBoundingRect);
        painter->setWorldTransform(QTransform());
        // Without a pixmap nothing is drawn or stored, so the next draw tries again.
        if (!pixmap.isNull()) {
            shadow_ = makeShadow(pixmap);
            shadowKey_ = key;
            // With the origin at (100, 50) and the pixmap at (98, 48) this is (-2, -2); after a
            // move to (100, 80) the shadow goes to (98, 78).
            shadowAt_ = at - origin;
            ++shadowsMade_;
            painter->drawImage(at, shadow_);
            painter->drawPixmap(at, pixmap);
        }
        painter->setWorldTransform(transform);
        return;
    }
    painter->setWorldTransform(QTransform());
    painter->drawImage(origin + shadowAt_, shadow_);
    painter->setWorldTransform(transform);
    // Only what needs painting, straight onto the device, as it would be without a shadow.
    drawSource(painter);
}

QImage KRShadowEffect::makeShadow(const QPixmap& source) const {
    QImage outline(source.size(), QImage::Format_ARGB32_Premultiplied);
    outline.setDevicePixelRatio(source.devicePixelRatio());
    outline.fill(0);
    QPainter painter(&outline);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawPixmap(offset_, source);
    painter.end();

    QImage shadow(outline.size(), QImage::Format_ARGB32_Premultiplied);
    shadow.setDevicePixelRatio(source.devicePixelRatio());
    shadow.fill(0);
    painter.begin(&shadow);
    qt_blurImage(&painter, outline, blurRadius_, false, true);
    painter.end();

    painter.begin(&shadow);
    // The colour replaces the blurred pixels, scaled by their alpha: a colour of alpha 0.5 over a
    // blur of 0.4 gives 0.2, and empty pixels stay clear.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(shadow.rect(), color_);
    painter.end();
    return shadow;
}
