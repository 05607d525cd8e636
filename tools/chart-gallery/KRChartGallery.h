#pragma once

#include <QtCore/QSize>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>
#include <vector>

// Sample charts: line graphs, rings and bar charts over several data sets, built for the light
// or the dark appearance, each with a pointer position that shows its hover read-out.
class KRChartGallery {
public:
    struct Scene {
        QString name;
        QSize size;
        std::function<std::unique_ptr<QWidget>(bool dark)> build;
        // Moves the pointer over the chart, as a user would; none for charts without a read-out.
        std::function<void(QWidget*)> hover;
    };

    static std::vector<Scene> scenes();

    // Switches the appearance the charts' colours follow.
    static void setDarkAppearance(bool dark);
    static QColor backgroundColor();

    // Writes <name>-<light|dark>[-hover].png for every scene into directory. Returns false with
    // a message at the first chart that draws nothing, shows no read-out under the pointer,
    // looks no different in the dark appearance, or cannot be written.
    static bool renderAll(const QString& directory, QStringList* written, QString* error);

    // A window with every chart and a switch between the appearances.
    static std::unique_ptr<QWidget> window();
};
