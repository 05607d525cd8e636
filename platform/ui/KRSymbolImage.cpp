/*
 * Draws the symbols with QPainter on a transparent pixmap: the handle is three lines, while the
 * two circles share a ring and a horizontal bar, to which plus adds the vertical one.
 */
#include "platform/ui/KRSymbolImage.h"

#include <QtGui/QPainter>
#include <QtGui/QPen>

#include <cmath>

QPixmap KRSymbolImage::named(const QString& name, double size, const QColor& color,
                             qreal devicePixelRatio) {
    const bool minus = name == QLatin1String("minus.circle");
    const bool plus = name == QLatin1String("plus.circle");
    const bool handle = name == QLatin1String("line.3.horizontal");
    if (!minus && !plus && !handle) {
        return {};
    }
    // Rounded up so that a fraction keeps its pixel: 15 at ratio 1.5 gives 22.5, so 23.
    const int pixels = int(std::ceil(size * devicePixelRatio));
    QPixmap image(pixels, pixels);
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const double line = std::max(1.0, size / 12);
    QPen pen(color, line, Qt::SolidLine, Qt::RoundCap);
    painter.setPen(pen);
    // Half the stroke lies outside the ellipse, so the box is inset by a line width: size 24 has a
    // line of 2 and a box from 2 to 22.
    const QRectF box(line, line, size - 2 * line, size - 2 * line);
    const QPointF centre = box.center();
    const double arm = box.width() * 0.27;
    if (handle) {
        for (const double y : {0.3, 0.5, 0.7}) {
            painter.drawLine(QPointF(box.left() + box.width() * 0.1, size * y),
                             QPointF(box.right() - box.width() * 0.1, size * y));
        }
        return image;
    }
    painter.drawEllipse(box);
    painter.drawLine(QPointF(centre.x() - arm, centre.y()), QPointF(centre.x() + arm, centre.y()));
    if (plus) {
        painter.drawLine(QPointF(centre.x(), centre.y() - arm),
                         QPointF(centre.x(), centre.y() + arm));
    }
    return image;
}
