#pragma once

#include <QtCore/QString>
#include <QtGui/QColor>

// The application's colour palette and the colour helpers every process links.
class KRColorExtension {
public:
    // The text read as a hexadecimal integer (an optional leading "0x", no "#"): bits 16..23
    // red, 8..15 green, 0..7 blue, opaque. Text that holds no hexadecimal number gives black.
    static QColor colorWithHexString(const QString& string);

    static QColor appLightBlueColor();
    static QColor appBlueColor();
    static QColor appGreenColor();
    static QColor appOrangeColor();
    static QColor appRedColor();
    // White in the light appearance, a dark grey in the dark one.
    static QColor appBoxBackgroundColor();

    // The dark colour while the dark appearance is on at the moment of the call, otherwise the
    // light one. Views ask again when the theme changes.
    static QColor colorFromLightStyleColor(const QColor& light, const QColor& dark);

    // The toolkit's named colours the drawing code asks for.
    static QColor lightGrayColor();
    static QColor darkGrayColor();
    // These follow the appearance.
    static QColor textColor();
    static QColor labelColor();
    static QColor controlBackgroundColor();
    static QColor underPageBackgroundColor();
    static QColor controlAccentColor();
    static QColor controlTextColor();
    static QColor secondaryLabelColor();
    static QColor systemRedColor();
    static QColor systemBlueColor();
    static QColor systemTealColor();
};
