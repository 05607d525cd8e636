#pragma once

#include <QtCore/QRectF>
#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtGui/QFont>

// One text of a chart: its frame (bottom-up, upright) and how it is set.
struct GXTextItem {
    QRectF frame;
    QString text;
    QFont font;
    QColor color;
    Qt::Alignment alignment = Qt::AlignHCenter | Qt::AlignTop;
    bool wordWrap = false;
};
