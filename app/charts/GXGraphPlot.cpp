/*
 * Supplies the half-transparent light gray that new plots start with.
 */
#include "app/charts/GXGraphPlot.h"

#include "core/data/KRColorExtension.h"

QColor GXGraphPlot::defaultTranslucentGray() {
    QColor color = KRColorExtension::lightGrayColor();
    color.setAlphaF(0.5);
    return color;
}
