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

    // The toolkit's named colours the drawing code asks for.
    static QColor lightGrayColor();
    static QColor darkGrayColor();
};
