/*
 * Derives fonts from the application font, changing just pixel size and weight.
 */
#include "app/charts/GXGraphLayout.h"

#include <QtGui/QGuiApplication>

QFont GXGraphLayout::systemFont(int pixelSize, QFont::Weight weight) {
    QFont font = QGuiApplication::font();
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}
