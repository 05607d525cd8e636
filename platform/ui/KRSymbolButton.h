#pragma once

#include <QtWidgets/QToolButton>

// A small borderless button showing one symbol: the desktop theme's icon of that name, or, where
// the theme has none, the text in its place.
class KRSymbolButton : public QToolButton {
    Q_OBJECT
public:
    KRSymbolButton(const QString& iconName, const QString& fallbackText, QWidget* parent = nullptr);
};
