/*
 * Turns hexadecimal text into colours and supplies the palette as new QColor values, keeping no
 * state of its own. Colours with a light and a dark variant pass through
 * colorFromLightStyleColor(), which asks KRThemeManager on each call. A colour a caller keeps
 * therefore stays as it was when the theme changes.
 */
#include "core/data/KRColorExtension.h"

#include "core/data/KRThemeManager.h"

#include <algorithm>
#include <cstdint>

QColor KRColorExtension::colorWithHexString(const QString& string) {
    qsizetype i = 0;
    while (i < string.size() && string.at(i).isSpace()) {
        ++i;
    }
    // The length test comes first so that at(i + 1) stays inside the string; a lone "0" is left to
    // be read as a digit.
    if (i + 1 < string.size() && string.at(i) == QLatin1Char('0') &&
        (string.at(i + 1) == QLatin1Char('x') || string.at(i + 1) == QLatin1Char('X'))) {
        i += 2;
    }
    // Like a scanner of unsigned 32-bit hexadecimal numbers: reading stops at the first other
    // character, and a number too large for 32 bits reads as the largest one.
    std::uint64_t value = 0;
    bool found = false;
    for (; i < string.size(); ++i) {
        const char16_t c = string.at(i).unicode();
        int digit = -1;
        if (c >= u'0' && c <= u'9') {
            digit = c - u'0';
        } else if (c >= u'a' && c <= u'f') {
            digit = c - u'a' + 10;
        } else if (c >= u'A' && c <= u'F') {
            digit = c - u'A' + 10;
        }
        if (digit < 0) {
            // Digits read so far still count: "12G4" gives 0x12, so blue 18, while "#FF0000" stops
            // before any digit and gives black.
            break;
        }
        found = true;
        // The 64-bit type leaves room for the multiplication before the cap. "123456789" passes 32
        // bits at its ninth digit, becomes 0xFFFFFFFF and so yields white.
        value =
            std::min<std::uint64_t>(value * 16 + static_cast<std::uint64_t>(digit), 0xFFFFFFFFu);
    }
    if (!found) {
        return QColor(0, 0, 0);
    }
    // "0B96F6" gives 11, 150, 246. Bits above 23 are dropped, so "80FF0000" is opaque red, and
    // short forms are not expanded: "F00" is green 15.
    return QColor(static_cast<int>((value >> 16) & 0xFF), static_cast<int>((value >> 8) & 0xFF),
                  static_cast<int>(value & 0xFF));
}

QColor KRColorExtension::appLightBlueColor() {
    return QColor(11, 150, 246);
}

QColor KRColorExtension::appBlueColor() {
    return QColor(11, 130, 250);
}

QColor KRColorExtension::appGreenColor() {
    return QColor(70, 216, 117);
}

QColor KRColorExtension::appOrangeColor() {
    return QColor(255, 149, 0);
}

QColor KRColorExtension::appRedColor() {
    return QColor(255, 59, 48);
}

QColor KRColorExtension::appBoxBackgroundColor() {
    // The same pair as controlBackgroundColor(), written out separately, so a change to one does
    // not reach the other.
    return colorFromLightStyleColor(QColor(255, 255, 255), QColor(30, 30, 30));
}

QColor KRColorExtension::colorFromLightStyleColor(const QColor& light, const QColor& dark) {
    return KRThemeManager::isDarkMode() ? dark : light;
}

QColor KRColorExtension::lightGrayColor() {
    return QColor::fromRgbF(2.0 / 3, 2.0 / 3, 2.0 / 3);
}

QColor KRColorExtension::darkGrayColor() {
    return QColor::fromRgbF(1.0 / 3, 1.0 / 3, 1.0 / 3);
}

QColor KRColorExtension::textColor() {
    return colorFromLightStyleColor(QColor(0, 0, 0), QColor(255, 255, 255));
}

QColor KRColorExtension::labelColor() {
    // Alpha 217 of 255 is about 85 %, so the background shows through slightly.
    return colorFromLightStyleColor(QColor(0, 0, 0, 217), QColor(255, 255, 255, 217));
}

QColor KRColorExtension::controlBackgroundColor() {
    return colorFromLightStyleColor(QColor(255, 255, 255), QColor(30, 30, 30));
}

QColor KRColorExtension::underPageBackgroundColor() {
    return colorFromLightStyleColor(QColor(150, 150, 150), QColor(40, 40, 40));
}

QColor KRColorExtension::controlAccentColor() {
    // The same in both appearances, equal to the light variant of systemBlueColor().
    return QColor(0, 122, 255);
}

QColor KRColorExtension::controlTextColor() {
    return colorFromLightStyleColor(QColor(0, 0, 0, 217), QColor(255, 255, 255, 217));
}

QColor KRColorExtension::secondaryLabelColor() {
    // Alpha differs by variant: about 59 % on light, 55 % on dark.
    return colorFromLightStyleColor(QColor(0, 0, 0, 150), QColor(255, 255, 255, 140));
}

QColor KRColorExtension::systemRedColor() {
    return colorFromLightStyleColor(QColor(255, 59, 48), QColor(255, 69, 58));
}

QColor KRColorExtension::systemBlueColor() {
    return colorFromLightStyleColor(QColor(0, 122, 255), QColor(10, 132, 255));
}

QColor KRColorExtension::systemTealColor() {
    return colorFromLightStyleColor(QColor(48, 176, 199), QColor(64, 200, 224));
}
