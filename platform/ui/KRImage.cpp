/*
 * Finds a named PNG in the bundle, marks it with its pixel ratio and keeps it in Qt's global
 * pixmap cache.
 */
#include "platform/ui/KRImage.h"

#include "platform/foundation/KRBundle.h"

#include <QtGui/QPixmapCache>

QPixmap KRImage::named(const QString& name, qreal devicePixelRatio) {
    if (name.isEmpty()) {
        return QPixmap();
    }
    // Every ratio above 1 counts as dense, so 1.5 also looks for the "@2x" file first.
    const bool dense = devicePixelRatio > 1;
    const QString cacheKey = QStringLiteral("KRImage/%1/%2").arg(name).arg(dense ? 2 : 1);
    QPixmap pixmap;
    if (QPixmapCache::find(cacheKey, &pixmap)) {
        return pixmap;
    }
    QString path;
    if (dense) {
        path = KRBundle::pathForResource(name + QStringLiteral("@2x"), QStringLiteral("png"));
    }
    const bool doubled = !path.isNull();
    if (!doubled) {
        path = KRBundle::pathForResource(name, QStringLiteral("png"));
    }
    if (path.isNull() || !pixmap.load(path)) {
        return QPixmap();
    }
    pixmap.setDevicePixelRatio(doubled ? 2 : 1);
    // A dense request that fell back to the plain file is cached under the dense key too, with
    // ratio 1. Failures are not cached and are looked up again.
    QPixmapCache::insert(cacheKey, pixmap);
    return pixmap;
}
