/*
 * Keeps the text items of the sensor status item in step with the stored sensor values. A settings
 * change and the sensor refresh notification both lead to updateUI, while writeTexts turns each
 * item's identifier into a sensor and that sensor into text. Both view models are shared pointers,
 * either passed in or created here, and are set before anything is bound to them.
 */
#include "menubar/KRSensorMenuBarController.h"

#include "app/screens/KRSensorViewModel.h"
#include "app/shell/KRHotkeyManager.h"
#include "app/shell/KRMenuItemTextView.h"
#include "app/shell/KRSensorMenuViewModel.h"
#include "core/data/KRSensorEntity.h"
#include "core/data/KRSensorFormatter.h"
#include "menubar/KRMenuFlowManager.h"

std::shared_ptr<KRSensorMenuBarController> KRSensorMenuBarController::create() {
    return create(Dependencies());
}

std::shared_ptr<KRSensorMenuBarController>
KRSensorMenuBarController::create(Dependencies dependencies) {
    // The callbacks need a weak reference to the controller, which exists only once make_shared
    // has returned, so the binding cannot move into the constructor.
    auto controller = std::make_shared<KRSensorMenuBarController>(Key(), std::move(dependencies));
    controller->setupBinding();
    controller->registerNotifications();
    controller->setupUI();
    controller->reloadData();
    return controller;
}

KRSensorMenuBarController::KRSensorMenuBarController(Key, Dependencies dependencies)
    : KRMenuBarController(dependencies.statusBar, kStoryboardName),
      sensorMenuViewModel_(dependencies.sensorMenuViewModel
                               ? std::move(dependencies.sensorMenuViewModel)
                               : KRSensorMenuViewModel::create()),
      sensorViewModel_(dependencies.sensorViewModel ? std::move(dependencies.sensorViewModel)
                                                    : KRSensorViewModel::create()) {}

KRMenuViewModel& KRSensorMenuBarController::menuViewModel() const {
    return *sensorMenuViewModel_;
}

void KRSensorMenuBarController::setupBinding() {
    bindMenuViewModel();
    // A strong capture would form a cycle, because the controller owns the view model that keeps
    // this callback; after the controller's end the callback does nothing.
    const auto weak = weakSelf<KRSensorMenuBarController>();
    sensorViewModel_->settingsBinding().bind([weak](const bool&) {
        if (const auto self = weak.lock()) {
            self->updateUI();
        }
    });
}

void KRSensorMenuBarController::registerNotifications() {
    KRMenuBarController::registerNotifications(
        KRHotkeyManager::kSensorMenuShouldOpenPopupNotification);
    const auto weak = weakSelf<KRSensorMenuBarController>();
    sensorsUpdateObserver_ = KRLocalNotificationCenter::defaultCenter().addObserver(
        KRMenuFlowManager::kSensorsUpdateNotification, [weak](const QString&, const QVariantMap&) {
            if (const auto self = weak.lock()) {
                self->sensorsUpdateNotification();
            }
        });
}

void KRSensorMenuBarController::sensorsUpdateNotification() {
    updateUI();
}

void KRSensorMenuBarController::writeTexts() {
    for (KRMenuItemTextView* view : textViews()) {
        // The lookup is repeated on each write, so a sensor that disappears turns its item to the
        // placeholder and one that returns shows its value again.
        const auto sensor = sensorViewModel_->getSensorByKey(view->menuItem().identifier());
        setText(*view, sensor ? KRSensorFormatter::tidyStringValueFromSensor(*sensor)
                              : QStringLiteral("--"));
    }
}
