#include "app/screens/KRRemoveButton.h"

#include "platform/ui/KRUIMetrics.h"

KRRemoveButton::KRRemoveButton(QWidget* parent) : QToolButton(parent) {
    setIcon(QIcon::fromTheme(QStringLiteral("list-remove")));
    setText(QStringLiteral("\u2212"));
    setFont(KRUIMetrics::systemFont(15, QFont::Bold));
    setToolButtonStyle(icon().isNull() ? Qt::ToolButtonTextOnly : Qt::ToolButtonIconOnly);
    setAutoRaise(true);
    setFixedSize(24, 24);
}
