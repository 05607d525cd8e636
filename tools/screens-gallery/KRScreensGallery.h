#pragma once

#include <QtCore/QSize>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>
#include <vector>

class KRScreensFixture;

// The screens of the applications over the store of a simulated Mac (KRScreensFixture), rendered
// light and dark. Each screen area registers its scenes from a source file of its own under
// scenes/, with a static initialiser:
//
//   const bool registered = KRScreensGallery::registerScenes(
//       QStringLiteral("sensors"), {{QStringLiteral("sensors-screen"), QSize(900, 640),
//                                    [](KRScreensFixture& fixture) { return ...; }}});
class KRScreensGallery {
public:
    struct Scene {
        using Build = std::function<std::unique_ptr<QWidget>(KRScreensFixture& fixture)>;
        using Prepare = std::function<void(QWidget* scene, KRScreensFixture& fixture)>;

        Scene(QString name, QSize size, Build build, Prepare prepare = {})
            : name(std::move(name)), size(size), build(std::move(build)),
              prepare(std::move(prepare)) {}

        // The file name: <name>-<light|dark>.png; unique among all scenes.
        QString name;
        // An invalid size: the size the built scene asks for.
        QSize size;
        // Builds the scene for the current appearance.
        Build build;
        // Runs once the scene is shown at its size, before it is drawn (a selection, a pointer
        // position); none when unset.
        Prepare prepare;
    };

    // Adds the area's scenes, in order. Answers true, so a file can register at load time.
    static bool registerScenes(const QString& area, std::vector<Scene> scenes);
    // Every registered scene, the areas in the order of their names.
    static std::vector<Scene> scenes();

    // Switches the appearance the views' colours and the widgets' palette follow.
    static void setDarkAppearance(bool dark);

    // Builds the fixture and writes <name>-<light|dark>.png of every scene into directory.
    // Returns false with a message when the fixture cannot be built, there is no scene, two
    // scenes share a name, or a scene draws nothing, looks no different in the dark appearance
    // or cannot be written.
    static bool renderAll(const QString& directory, QStringList* written, QString* error);
    // The scene shown at its size and drawn, at twice its size.
    static QImage render(const Scene& scene, KRScreensFixture& fixture);
    // The scene's size, or the built widget's own.
    static QSize sizeOf(const Scene& scene, QWidget& widget);

    // A window with every scene, a list to choose one and a switch between the appearances.
    static std::unique_ptr<QWidget> window();
};
