#pragma once

#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtGui/QPixmap>

// The few symbol images the views use, drawn at any size in one colour: "minus.circle",
// "plus.circle" and "line.3.horizontal" (a drag handle).
class KRSymbolImage {
public:
    // A null pixmap for a name it does not know.
    static QPixmap named(const QString& name, double size, const QColor& color,
                         qreal devicePixelRatio = 2);
};
