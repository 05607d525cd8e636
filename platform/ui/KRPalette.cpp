/*
 * Builds the light and dark palettes and sets one on the application. The light one is the style's
 * standard palette unchanged; the dark one overrides chosen roles on top of it, and the dark field
 * palette changes two roles more.
 */
#include "platform/ui/KRPalette.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QStyle>

QPalette KRPalette::paletteForAppearance(bool dark) {
    // Starts from the style's standard palette, not the application's current one, so switching
    // from dark back to light does not carry dark colours over.
    QPalette palette =
        QApplication::style() ? QApplication::style()->standardPalette() : QPalette();
    if (!dark) {
        return palette;
    }
    const QColor window(0x28, 0x28, 0x2b);
    const QColor base(0x1e, 0x1e, 0x20);
    const QColor button(0x3a, 0x3a, 0x3d);
    const QColor text(0xe8, 0xe8, 0xea);
    const QColor disabledText(0x80, 0x80, 0x84);
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, base);
    palette.setColor(QPalette::AlternateBase, window);
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Button, button);
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::Mid, QColor(0x55, 0x55, 0x58));
    palette.setColor(QPalette::ToolTipBase, button);
    palette.setColor(QPalette::ToolTipText, text);
    palette.setColor(QPalette::PlaceholderText, disabledText);
    palette.setColor(QPalette::Highlight, QColor(0x2f, 0x7c, 0xf6));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    // The setColor calls above, given no colour group, also set the Disabled group, so this loop
    // has to come after them.
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        palette.setColor(QPalette::Disabled, role, disabledText);
    }
    return palette;
}

QPalette KRPalette::fieldPaletteForAppearance(bool dark) {
    QPalette palette = paletteForAppearance(dark);
    if (dark) {
        // Lighter than the dark Base of paletteForAppearance (0x1e, 0x1e, 0x20).
        palette.setColor(QPalette::Base, QColor(0x34, 0x34, 0x37));
        // The style draws the outline a little darker than the window colour.
        palette.setColor(QPalette::Window, QColor(0x80, 0x80, 0x84));
    }
    return palette;
}

void KRPalette::apply(bool dark) {
    QApplication::setPalette(paletteForAppearance(dark));
}
