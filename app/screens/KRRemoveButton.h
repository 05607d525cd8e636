#pragma once

#include "platform/ui/KRSymbolButton.h"

// The small button that removes a row of the rules editor: the desktop theme's remove icon, or a
// minus sign without one.
class KRRemoveButton : public KRSymbolButton {
    Q_OBJECT
public:
    explicit KRRemoveButton(QWidget* parent = nullptr);
};
