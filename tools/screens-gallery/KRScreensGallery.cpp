/*
 * Keeps a registry of named scenes, filled at load time, and turns them into PNG files or a window
 * to browse. Both ways copy the scenes, get the one shared fixture and set the appearance before a
 * scene is built, since a change of appearance builds the widget anew instead of restyling it. For
 * files, each scene is laid out and painted off screen, light then dark, up to the first failure;
 * in the window, the chosen scene lives in a scroll area.
 */
#include "tools/screens-gallery/KRScreensGallery.h"

#include "core/data/KRColorExtension.h"
#include "core/data/KRThemeManager.h"
#include "platform/foundation/KRMainQueue.h"
#include "platform/foundation/KRUserDefaults.h"
#include "platform/ui/KRPalette.h"
#include "tools/screens-gallery/KRScreensFixture.h"

#include <QtCore/QDir>
#include <QtCore/QSet>
#include <QtGui/QImage>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLayout>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

#include <map>
#include <mutex>

namespace {

// Function-local statics, here and in registry(): scenes register from static initialisers, whose
// order across source files is not fixed, so both have to come into being on first use.
std::mutex& registryMutex() {
    static std::mutex mutex;
    return mutex;
}

// Areas by name, each with its scenes in the order registered.
std::map<QString, std::vector<KRScreensGallery::Scene>>& registry() {
    static std::map<QString, std::vector<KRScreensGallery::Scene>> scenes;
    return scenes;
}

// Takes the top left pixel as the background, so a picture of one flat colour counts as empty.
// Lines are read as 32-bit pixels, which the format chosen in render provides.
bool drawsSomething(const QImage& image) {
    const QRgb background = image.pixel(0, 0);
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (line[x] != background) {
                return true;
            }
        }
    }
    return false;
}

KRScreensFixture* fixtureOrError(QString* error) {
    QString failure;
    KRScreensFixture* fixture =
        KRScreensFixture::shared(KRScreensFixture::kHourOfSamples, &failure);
    if (!fixture && error) {
        *error = QStringLiteral("cannot build the fixture: %1").arg(failure);
    }
    return fixture;
}

} // namespace

bool KRScreensGallery::registerScenes(const QString& area, std::vector<Scene> scenes) {
    std::lock_guard lock(registryMutex());
    auto& list = registry()[area];
    for (Scene& scene : scenes) {
        list.push_back(std::move(scene));
    }
    return true;
}

// Copies under the lock, so scenes are built without holding it. The map sorts the areas by name,
// whichever file was initialised first: "alerts" comes before "cpu".
std::vector<KRScreensGallery::Scene> KRScreensGallery::scenes() {
    std::lock_guard lock(registryMutex());
    std::vector<Scene> all;
    for (const auto& [area, scenes] : registry()) {
        all.insert(all.end(), scenes.begin(), scenes.end());
    }
    return all;
}

void KRScreensGallery::setDarkAppearance(bool dark) {
    KRUserDefaults::standardUserDefaults().setObject(
        dark ? QStringLiteral("Dark") : QStringLiteral("Light"), KRThemeManager::interfaceStyleKey);
    KRPalette::apply(dark, KRColorExtension::appBlueColor());
}

QImage KRScreensGallery::render(const Scene& scene, KRScreensFixture& fixture) {
    std::unique_ptr<QWidget> widget = scene.build(fixture);
    const QSize size = sizeOf(scene, *widget);
    widget->resize(size);
    // Laid out as on screen, without a window.
    widget->setAttribute(Qt::WA_DontShowOnScreen);
    widget->show();
    QApplication::processEvents();
    if (scene.prepare) {
        scene.prepare(widget.get(), fixture);
    }
    // Work queued by showing or preparing the scene has to run before it is drawn: first the main
    // queue, then the Qt events that this work may have posted.
    KRMainQueue::drain();
    QApplication::processEvents();
    // Twice the pixels at a ratio of 2 keep the widget's own coordinates: 960x660 is drawn on
    // 1920x1320 pixels. A new QImage is uninitialised, so without the fill below, leftovers could
    // pass drawsSomething or spoil the comparison of light and dark.
    QImage image(size * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    image.fill(Qt::transparent);
    widget->render(&image);
    widget->hide();
    return image;
}

QSize KRScreensGallery::sizeOf(const Scene& scene, QWidget& widget) {
    if (scene.size.isValid()) {
        return scene.size;
    }
    // A default QSize() is -1x-1, so it is invalid and ends up here. Polishing applies the style
    // and activating the layout refreshes its hint; without them the answer could be that of an
    // unstyled widget.
    widget.ensurePolished();
    if (QLayout* layout = widget.layout()) {
        layout->activate();
    }
    return widget.sizeHint();
}

bool KRScreensGallery::renderAll(const QString& directory, QStringList* written, QString* error) {
    if (!QDir().mkpath(directory)) {
        *error = QStringLiteral("cannot create %1").arg(directory);
        return false;
    }
    KRScreensFixture* fixture = fixtureOrError(error);
    if (!fixture) {
        return false;
    }
    const std::vector<Scene> all = scenes();
    if (all.empty()) {
        *error = QStringLiteral("no scene is registered");
        return false;
    }
    QSet<QString> names;
    for (const Scene& scene : all) {
        // Checked as the loop reaches each scene, before its files would overwrite those of an
        // earlier scene with that name. Files already written stay, here and at the later
        // failures.
        if (names.contains(scene.name)) {
            *error = QStringLiteral("two scenes are named %1").arg(scene.name);
            return false;
        }
        names.insert(scene.name);
        QImage light;
        // Light goes first, so its picture is there to compare with when the dark one is drawn.
        for (const bool dark : {false, true}) {
            setDarkAppearance(dark);
            const QImage image = render(scene, *fixture);
            const QString name = QStringLiteral("%1-%2").arg(
                scene.name, dark ? QStringLiteral("dark") : QStringLiteral("light"));
            if (!drawsSomething(image)) {
                *error = QStringLiteral("%1 draws nothing").arg(name);
                return false;
            }
            if (dark && image == light) {
                *error = QStringLiteral("%1 looks the same in the dark appearance").arg(scene.name);
                return false;
            }
            const QString path = QDir(directory).filePath(name + QStringLiteral(".png"));
            if (!image.save(path)) {
                *error = QStringLiteral("cannot write %1").arg(path);
                return false;
            }
            written->append(path);
            light = image;
        }
    }
    setDarkAppearance(false);
    return true;
}

std::unique_ptr<QWidget> KRScreensGallery::window() {
    auto window = std::make_unique<QWidget>();
    QString error;
    KRScreensFixture* fixture = fixtureOrError(&error);
    window->setWindowTitle(fixture
                               ? QStringLiteral("Kelvara screens on %1").arg(fixture->machineName())
                               : QStringLiteral("Kelvara screens"));
    auto* outer = new QVBoxLayout(window.get());
    if (!fixture) {
        outer->addWidget(new QLabel(error, window.get()));
        return window;
    }
    auto* darkSwitch = new QCheckBox(QStringLiteral("Dark appearance"), window.get());
    outer->addWidget(darkSwitch);
    auto* body = new QHBoxLayout;
    outer->addLayout(body, 1);
    auto* list = new QListWidget(window.get());
    list->setMaximumWidth(220);
    body->addWidget(list);
    auto* scroll = new QScrollArea(window.get());
    body->addWidget(scroll, 1);
    const std::vector<Scene> all = scenes();
    for (const Scene& scene : all) {
        list->addItem(scene.name);
    }
    const auto show = [scroll, list, all, fixture] {
        const int row = list->currentRow();
        if (row < 0 || row >= static_cast<int>(all.size())) {
            return;
        }
        const Scene& scene = all[static_cast<std::size_t>(row)];
        std::unique_ptr<QWidget> widget = scene.build(*fixture);
        widget->setFixedSize(sizeOf(scene, *widget));
        // The scroll area takes ownership and deletes the scene it held before; from here on the
        // new one is reached through scroll->widget().
        scroll->setWidget(widget.release());
        if (scene.prepare) {
            scene.prepare(scroll->widget(), *fixture);
        }
    };
    QObject::connect(list, &QListWidget::currentRowChanged, window.get(), show);
    QObject::connect(darkSwitch, &QCheckBox::toggled, window.get(), [show](bool dark) {
        setDarkAppearance(dark);
        show();
    });
    setDarkAppearance(false);
    // Selecting the first row emits currentRowChanged, which builds the first scene, so this has
    // to follow both the connection and the switch to light, which matches the unticked box.
    list->setCurrentRow(0);
    window->resize(1200, 800);
    return window;
}
