#pragma once

#include "menubar/KRMenuBarController.h"

#include <memory>

class KRSensorMenuViewModel;
class KRSensorViewModel;

// The sensor status item: its text items show the values of the sensors whose keys they carry,
// refreshed on every sensor refresh tick, on every change of the sensor settings and whenever
// the panel opens. Its panel is the storyboard "Sensor"'s popup view controller.
class KRSensorMenuBarController : public KRMenuBarController {
public:
    static inline const QString kStoryboardName = QStringLiteral("Sensor");

    struct Dependencies {
        // New ones over the data manager's stores when null.
        std::shared_ptr<KRSensorMenuViewModel> sensorMenuViewModel;
        std::shared_ptr<KRSensorViewModel> sensorViewModel;
        // The system's when null.
        KRStatusBar* statusBar = nullptr;
    };

    // In this order: the view models, the bindings, the notifications, the views, the item.
    static std::shared_ptr<KRSensorMenuBarController> create(Dependencies dependencies);
    static std::shared_ptr<KRSensorMenuBarController> create();

    const std::shared_ptr<KRSensorMenuViewModel>& sensorMenuViewModel() const {
        return sensorMenuViewModel_;
    }
    const std::shared_ptr<KRSensorViewModel>& sensorViewModel() const { return sensorViewModel_; }

    // The refresh tick.
    void sensorsUpdateNotification();

protected:
    KRMenuViewModel& menuViewModel() const override;
    // "--" for a key no stored sensor has.
    void writeTexts() override;

private:
    struct Key {
        explicit Key() = default;
    };

public:
    KRSensorMenuBarController(Key, Dependencies dependencies);

private:
    void setupBinding();
    void registerNotifications();

    std::shared_ptr<KRSensorMenuViewModel> sensorMenuViewModel_;
    std::shared_ptr<KRSensorViewModel> sensorViewModel_;
    KRLocalNotificationCenter::Token sensorsUpdateObserver_;
};
