#pragma once

#include <QtCore/QPoint>
#include <QtCore/QString>

class QWidget;

// Context help: a short explanation shown in a help bubble at a point of the screen, for a
// widget, until the user clicks or types.
class KRHelpManager {
public:
    // Nothing for an empty text.
    static void showContextHelp(const QString& text, QWidget* widget, const QPoint& globalPosition);
};
