/*
 * Builds complete palettes for the light and dark appearance and installs them in the application.
 * paletteForAppearance() takes a base palette, lays the accent over it and marks every role as
 * set; the scroll bar palette starts from that result. The field palette starts from the
 * application's current palette instead, so it depends on apply() having run for the same
 * appearance.
 */
#include "platform/ui/KRPalette.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QStyle>

namespace {

constexpr QPalette::ColorGroup kGroups[] = {QPalette::Active, QPalette::Inactive,
                                            QPalette::Disabled};

// Leaves the Disabled group alone, so disabled widgets keep the colours they already have.
void setEnabledColor(QPalette& palette, QPalette::ColorRole role, const QColor& color) {
    palette.setColor(QPalette::Active, role, color);
    palette.setColor(QPalette::Inactive, role, color);
}

// Every role counts as set, so a widget given the palette keeps all of it over what its parent
// passes down (a table's clear background, say).
QPalette resolvedEverywhere(QPalette palette) {
    for (const QPalette::ColorGroup group : kGroups) {
        for (int role = 0; role < QPalette::NColorRoles; ++role) {
            const auto colorRole = static_cast<QPalette::ColorRole>(role);
            // NoRole has a value below NColorRoles, so the loop meets it, but it names no brush to
            // copy.
            if (colorRole != QPalette::NoRole) {
                // Writing a brush back over itself changes no colour; it marks the role as
                // explicitly set, which is what Qt looks at when it merges palettes.
                palette.setBrush(group, colorRole, palette.brush(group, colorRole));
            }
        }
    }
    return palette;
}

QPalette lightPalette() {
    // The style's own palette does not carry the colours an earlier apply() gave the application,
    // so nothing dark is left after a switch to light.
    QPalette palette =
        QApplication::style() ? QApplication::style()->standardPalette() : QPalette();
    // Secondary text stays readable on a selected row.
    setEnabledColor(palette, QPalette::PlaceholderText, QColor(0x60, 0x60, 0x64));
    return palette;
}

QPalette darkPalette() {
    const QColor window(0x28, 0x28, 0x2b);
    const QColor base(0x1e, 0x1e, 0x20);
    const QColor button(0x3a, 0x3a, 0x3d);
    const QColor text(0xe8, 0xe8, 0xea);
    const QColor secondaryText(0xa4, 0xa4, 0xa8);
    const QColor disabledText(0x80, 0x80, 0x84);
    const QColor mid(0x55, 0x55, 0x58);
    // The arguments are, in order, window text, button, light, dark, mid, text, bright text, base
    // and window. They fill all three groups, so the disabled colours have to be set afterwards.
    QPalette palette(text, button, QColor(0x4e, 0x4e, 0x52), QColor(0x18, 0x18, 0x1a), mid, text,
                     Qt::white, base, window);
    for (const QPalette::ColorGroup group : kGroups) {
        // The bevels of frames and tab bars: lighter and darker than the button, never white.
        palette.setColor(group, QPalette::Midlight, QColor(0x44, 0x44, 0x47));
        palette.setColor(group, QPalette::Shadow, QColor(0x0c, 0x0c, 0x0e));
        palette.setColor(group, QPalette::AlternateBase, window);
        palette.setColor(group, QPalette::ToolTipBase, button);
        palette.setColor(group, QPalette::ToolTipText, text);
        palette.setColor(group, QPalette::HighlightedText, Qt::white);
    }
    setEnabledColor(palette, QPalette::PlaceholderText, secondaryText);
    for (const QPalette::ColorRole role :
         {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::PlaceholderText}) {
        palette.setColor(QPalette::Disabled, role, disabledText);
    }
    palette.setColor(QPalette::Disabled, QPalette::Highlight, mid);
    // Lighter than the other disabled text, because it is drawn on the mid grey of a disabled
    // selection.
    palette.setColor(QPalette::Disabled, QPalette::HighlightedText, QColor(0xb0, 0xb0, 0xb4));
    return palette;
}

} // namespace

QPalette KRPalette::paletteForAppearance(bool dark, const QColor& accent) {
    QPalette palette = dark ? darkPalette() : lightPalette();
    for (const QPalette::ColorRole role :
         {QPalette::Highlight, QPalette::Link, QPalette::LinkVisited}) {
        // The accent goes to the enabled groups only, so in the dark appearance a disabled
        // selection stays grey.
        setEnabledColor(palette, role, accent);
    }
    return resolvedEverywhere(palette);
}

QPalette KRPalette::fieldPaletteForAppearance(bool dark) {
    QPalette palette = QApplication::palette();
    if (dark) {
        for (const QPalette::ColorGroup group : kGroups) {
            // In the light appearance the loop is skipped and the application's colours are kept.
            palette.setColor(group, QPalette::Base, QColor(0x34, 0x34, 0x37));
            // The style draws the outline a little darker than the window colour.
            palette.setColor(group, QPalette::Window, QColor(0x80, 0x80, 0x84));
        }
    }
    return resolvedEverywhere(palette);
}

QPalette KRPalette::scrollBarPaletteForAppearance(bool dark, const QColor& accent) {
    QPalette palette = paletteForAppearance(dark, accent);
    if (!dark) {
        for (const QPalette::ColorGroup group : kGroups) {
            // The role was already marked as set, so changing its colour needs no second pass
            // through resolvedEverywhere().
            palette.setColor(group, QPalette::Button, QColor(0xc8, 0xc8, 0xcc));
        }
    }
    return palette;
}

void KRPalette::apply(bool dark, const QColor& accent) {
    QApplication::setPalette(paletteForAppearance(dark, accent));
    // Set after the application's palette, which clears the palettes of single classes.
    QApplication::setPalette(scrollBarPaletteForAppearance(dark, accent), "QScrollBar");
}
