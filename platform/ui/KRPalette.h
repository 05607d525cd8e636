#pragma once

#include <QtGui/QColor>
#include <QtGui/QPalette>

// The toolkit's colours for the light and the dark appearance, so standard widgets (labels,
// buttons, lists, tabs, frames) match the views that draw themselves. The accent (selection,
// checked toggles and segments) is the theme's, in both appearances.
class KRPalette {
public:
    static QPalette paletteForAppearance(bool dark, const QColor& accent);
    // The application's palette as every editable field and check box draws it: in the dark
    // appearance its field is lighter than the box it sits on and its outline shows. A field
    // takes it as its own, so a table's clear background does not reach it.
    static QPalette fieldPaletteForAppearance(bool dark);
    // Scroll bars draw their handle from the button colour; this one keeps the handle apart
    // from a white table.
    static QPalette scrollBarPaletteForAppearance(bool dark, const QColor& accent);
    // Makes them the application's palettes; main thread only.
    static void apply(bool dark, const QColor& accent);
};
