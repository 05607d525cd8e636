#pragma once

#include <QtCore/QString>
#include <QtGui/QPixmap>

// Images of the bundle's resources by name: "<name>.png", and "<name>@2x.png" beside it for
// screens of twice the density.
class KRImage {
public:
    // The sharpest file for the device pixel ratio, with that ratio set; a null pixmap when the
    // bundle has no image of that name.
    static QPixmap named(const QString& name, qreal devicePixelRatio = 2);
};
