#include "core/data/KRFontExtension.h"

#include <QtGui/QFontMetricsF>

double KRFontExtension::lineHeight(const QFont& font) {
    // Qt reports the descent as a positive distance, so the three parts simply add up.
    const QFontMetricsF metrics(font);
    return metrics.ascent() + metrics.descent() + metrics.leading();
}
