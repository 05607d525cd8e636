#pragma once

#include <QtWidgets/QToolButton>

// The small button that removes a row of the rules editor: the desktop theme's remove icon, or a
// minus sign without one.
class KRRemoveButton : public QToolButton {
    Q_OBJECT
public:
    explicit KRRemoveButton(QWidget* parent = nullptr);
};
