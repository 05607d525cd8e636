#pragma once

#include <QtGui/QPalette>

// The toolkit's colours for the light and the dark appearance, so standard widgets (labels,
// buttons, lists) match the views that draw themselves.
class KRPalette {
public:
    static QPalette paletteForAppearance(bool dark);
    // For a text field or check box that sits on a box filled like a field: in the dark
    // appearance its field is lighter than the box and its outline shows.
    static QPalette fieldPaletteForAppearance(bool dark);
    // Makes it the application's palette; main thread only.
    static void apply(bool dark);
};
