// The main window on each of its screens, with its application menu, as it first opens.
#include "app/main/KRMasterMenuItem.h"
#include "app/main/KRMasterViewController.h"
#include "app/main/KRMenuController.h"
#include "app/main/KRWindowController.h"
#include "tools/screens-gallery/KRScreensGallery.h"

#include <QtWidgets/QMenuBar>

namespace {

// Makes one scene in two steps: the first function builds the window with its menu, the second
// picks the screen through the sidebar. The screen text only completes the name, so "fan" gives
// "main-window-fan"; the type alone decides what is selected.
KRScreensGallery::Scene windowOn(const char* screen, unsigned type) {
    return {QStringLiteral("main-window-%1").arg(QLatin1String(screen)),
            KRWindowController::kDefaultSize,
            [](KRScreensFixture&) -> std::unique_ptr<QWidget> {
                auto window = KRTwoPhase::make<KRWindowController>();
                // The window becomes the parent of the menu controller, which therefore lives as
                // long as the menu bar it fills and is deleted with it.
                auto* menu = new KRMenuController();
                menu->setParent(window.get());
                menu->setupApplicationMenu(*window->menuBar());
                menu->updateUI();
                return window;
            },
            [type](QWidget* scene, KRScreensFixture&) {
                // The cast is unchecked: it relies on the scene being the window built by the
                // function above.
                auto* window = static_cast<KRWindowController*>(scene);
                KRMasterViewController* sidebar =
                    window->contentViewController()->masterViewController();
                // TypeHeader stands for the first sidebar row here and is selected by index; the
                // other types are looked up by type. Of the scenes below, only the dashboard takes
                // the index path.
                if (type == KRMasterMenuItem::TypeHeader) {
                    sidebar->selectAtIndex(0, true);
                } else {
                    sidebar->selectAtMenuType(type);
                }
            }};
}

const bool registered = KRScreensGallery::registerScenes(
    QStringLiteral("main-window"),
    {windowOn("dashboard", KRMasterMenuItem::TypeHeader),
     windowOn("sensors", KRMasterMenuItem::TypeSensors), windowOn("fan", KRMasterMenuItem::TypeFan),
     windowOn("cpu", KRMasterMenuItem::TypeCPU),
     windowOn("notifications", KRMasterMenuItem::TypeNotifications),
     windowOn("log", KRMasterMenuItem::TypeLog),
     windowOn("settings", KRMasterMenuItem::TypeSettings)});

} // namespace
