#pragma once

#include <QtCore/QSize>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>
#include <vector>

// Every setting row, shared control and status-item view with sample content, built for the
// current appearance.
class KRUIGallery {
public:
    struct Scene {
        QString name;
        QSize size;
        std::function<std::unique_ptr<QWidget>()> build;
    };

    static std::vector<Scene> scenes();

    // Switches the appearance the views' colours and the widgets' palette follow.
    static void setDarkAppearance(bool dark);

    // Writes <name>-<light|dark>.png for every scene into directory. Returns false with a
    // message at the first scene that draws nothing, looks no different in the dark appearance,
    // or cannot be written.
    static bool renderAll(const QString& directory, QStringList* written, QString* error);

    // A window with every scene and a switch between the appearances.
    static std::unique_ptr<QWidget> window();
};
