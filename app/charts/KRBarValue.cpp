/*
 * Keeps the value as given, unclamped, and settles the fallback colour at construction.
 */
#include "app/charts/KRBarValue.h"

#include "core/data/KRColorExtension.h"

KRBarValue::KRBarValue(double value, const QColor& color)
    : value(value), color(color.isValid() ? color : KRColorExtension::controlAccentColor()) {}
