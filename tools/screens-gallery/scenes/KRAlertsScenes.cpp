// The alert rules screen with a few rules of every kind, and the file logging screen with
// logging on and one category half ticked, and with logging off.
#include "app/main/KRLogSettingViewController.h"
#include "app/main/KRNotificationsViewController.h"
#include "core/data/KRDataManager.h"
#include "core/data/KRFileManagerExtension.h"
#include "core/data/KRNotification.h"
#include "core/data/KRNotificationDataStore.h"
#include "core/data/KRSensorCategoryEntity.h"
#include "core/data/KRSensorDataStore.h"
#include "core/data/KRSensorEntity.h"
#include "core/data/KRSettingsDataStore.h"
#include "tools/screens-gallery/KRScreensFixture.h"
#include "tools/screens-gallery/KRScreensGallery.h"

#include <QtCore/QDir>

namespace {

const QSize kScreenSize(960, 660);

// Without a sensor the rule gets the any-sensor identifier and an empty name.
std::shared_ptr<KRNotification> rule(const std::shared_ptr<KRSensorEntity>& sensor,
                                     double threshold, unsigned repeatMode, bool active) {
    auto made = std::make_shared<KRNotification>();
    made->setIdentifier(sensor ? sensor->key() : KRNotification::kAnySensorIdentifier);
    made->setName(sensor ? sensor->name() : QString());
    made->setThreshold(threshold);
    made->setRepeatMode(repeatMode);
    made->setActive(active);
    return made;
}

template <typename Controller> std::unique_ptr<QWidget> controller() {
    std::unique_ptr<QWidget> made = KRTwoPhase::make<Controller>();
    made->setAutoFillBackground(true);
    return made;
}

// A rule on the main sensor, two on other temperatures (one of them off) and one on any sensor.
std::unique_ptr<QWidget> notificationsScreen(KRScreensFixture& fixture) {
    const auto temps = fixture.sensorDataStore()->tempSensors();
    QList<std::shared_ptr<KRNotification>> rules;
    rules.append(rule(fixture.sensorDataStore()->mainSensor(), 80, 0, true));
    // Index 0 is passed over, and so is the main sensor wherever it stands. The arguments see
    // rules.size() as it was before the append: at 1 the rule gets repeat mode 3 and is on, at 2
    // it gets mode 5 and is off. With too few temperatures the list is just shorter.
    for (qsizetype i = 1; i < temps.size() && rules.size() < 3; ++i) {
        if (temps.at(i) != fixture.sensorDataStore()->mainSensor()) {
            rules.append(rule(temps.at(i), 95, rules.size() == 1 ? 3 : 5, rules.size() == 1));
        }
    }
    rules.append(rule(nullptr, 100, 1, true));
    // Stored before the controller is made, so the rules are there from its first read on.
    KRDataManager::shared().notificationDataStore()->setNotifications(rules);
    return controller<KRNotificationsViewController>();
}

// Every day a new file; the temperatures half logged, the other categories whole.
std::unique_ptr<QWidget> logScreen(KRScreensFixture& fixture, bool enabled) {
    // The scenes share one settings store and are built again for each appearance, so these values
    // are written on every build rather than left as the scene before had them.
    const auto settings = KRDataManager::shared().settingsDataStore();
    settings->setFileLoggingEnabled(enabled);
    settings->setFileLoggingResetMode(2);
    // A fixed file name keeps the picture the same whichever day it is drawn.
    settings->setFileLoggingPath(QDir(KRFileManagerExtension::documentsPath())
                                     .filePath(QStringLiteral("Kelvara_Log 2026-12-18.csv")));
    QStringList keys;
    for (const auto& category : fixture.sensorDataStore()->allCategories()) {
        const auto sensors = category->filterSensors();
        // Every other temperature.
        for (qsizetype i = 0; i < sensors.size(); ++i) {
            // Only type 0 is thinned out, by position within its category: of 5 sensors, those at
            // 0, 2 and 4 are kept.
            if (category->type() != 0 || i % 2 == 0) {
                keys.append(sensors.at(i)->key());
            }
        }
    }
    settings->setFileLoggingSensorKeys(keys);
    return controller<KRLogSettingViewController>();
}

// Runs at load time, before there is a fixture: the builders are only stored here and receive it
// once a scene is rendered or selected. The names end up in the file names, as in
// log-screen-light.png.
const bool registered = KRScreensGallery::registerScenes(
    QStringLiteral("alerts"),
    {{QStringLiteral("notifications-screen"), kScreenSize, notificationsScreen},
     {QStringLiteral("log-screen"), kScreenSize,
      [](KRScreensFixture& fixture) { return logScreen(fixture, true); }},
     {QStringLiteral("log-screen-off"), kScreenSize,
      [](KRScreensFixture& fixture) { return logScreen(fixture, false); }}});

} // namespace
