/*
 * Serves one stored pixmap for whatever size, mode and state a QIcon asks for, so a disabled icon
 * looks like an enabled one. Both paint() and pixmap() go through actualSize(), which shrinks but
 * never enlarges.
 */
#include "platform/ui/KRStatusIconEngine.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QPainter>

KRStatusIconEngine::KRStatusIconEngine(QPixmap pixmap) : pixmap_(std::move(pixmap)) {}

void KRStatusIconEngine::paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
                               QIcon::State state) {
    const QPaintDevice* device = painter->device();
    // Asks in device pixels: a 48 by 22 rectangle at a ratio of 2 requests 96 by 44, so a pixmap
    // stored at that size is drawn unscaled.
    const qreal ratio = device ? device->devicePixelRatio() : qApp->devicePixelRatio();
    painter->drawPixmap(rect, pixmap(rect.size() * ratio, mode, state));
}

QSize KRStatusIconEngine::actualSize(const QSize& size, QIcon::Mode, QIcon::State) {
    QSize actual = pixmap_.size();
    // Either side being too large shrinks both: 96 by 44 asked for at 48 by 48 gives 48 by 22.
    if (actual.width() > size.width() || actual.height() > size.height()) {
        actual.scale(size, Qt::KeepAspectRatio);
    }
    return actual;
}

QPixmap KRStatusIconEngine::pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) {
    const QSize actual = actualSize(size, mode, state);
    return actual == pixmap_.size()
               ? pixmap_
               : pixmap_.scaled(actual, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QList<QSize> KRStatusIconEngine::availableSizes(QIcon::Mode, QIcon::State) {
    return {pixmap_.size()};
}

bool KRStatusIconEngine::isNull() {
    return pixmap_.isNull();
}

QString KRStatusIconEngine::key() const {
    return QStringLiteral("KRStatusIconEngine");
}

QIconEngine* KRStatusIconEngine::clone() const {
    return new KRStatusIconEngine(pixmap_);
}
