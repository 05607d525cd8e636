/*
 * Supplies the theme icon's name and the fallback sign to the base button.
 */
#include "app/screens/KRRemoveButton.h"

KRRemoveButton::KRRemoveButton(QWidget* parent)
    : KRSymbolButton(QStringLiteral("list-remove"), QStringLiteral("\u2212"), parent) {}
