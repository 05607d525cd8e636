#pragma once

#include <QtCore/QString>

// A desktop application as its desktop entry describes it: the entry's identifier ("org.gnome.
// TextEditor" for org.gnome.TextEditor.desktop), its name in one language and its icon, a name
// of the icon theme or an absolute path to an image.
struct KRDesktopApplication {
    QString desktopId;
    QString name;
    QString iconName;
};
