#pragma once

#include <QtGui/QFont>

// Font metrics helpers.
class KRFontExtension {
public:
    // The full line height: ascent + descent + leading.
    static double lineHeight(const QFont& font);
};
