/*
 * Sets up a fixed 24 by 24 button, choosing icon or text once, at construction, by whether the
 * theme delivered an icon.
 */
#include "platform/ui/KRSymbolButton.h"

#include "platform/ui/KRUIMetrics.h"

KRSymbolButton::KRSymbolButton(const QString& iconName, const QString& fallbackText,
                               QWidget* parent)
    : QToolButton(parent) {
    setIcon(QIcon::fromTheme(iconName));
    setText(fallbackText);
    setFont(KRUIMetrics::systemFont(15, QFont::Bold));
    setToolButtonStyle(icon().isNull() ? Qt::ToolButtonTextOnly : Qt::ToolButtonIconOnly);
    setAutoRaise(true);
    setFixedSize(24, 24);
}
