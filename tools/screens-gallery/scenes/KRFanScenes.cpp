// The fan screen of the main window in each fan control mode, the fan control panel at the size
// of the menu-bar panel, and the fan rules editor with two sets and a condition.
#include "app/screens/KRFanControlSettingViewController.h"
#include "app/screens/KRFanDetailViewController.h"
#include "app/screens/KRFanSpeed.h"
#include "core/data/KRFanConditionEntity.h"
#include "core/data/KRFanSetEntity.h"
#include "core/data/KRSensorDataStore.h"
#include "core/data/KRSensorEntity.h"
#include "platform/ui/KRNibRegistry.h"
#include "tools/screens-gallery/KRScreensFixture.h"
#include "tools/screens-gallery/KRScreensGallery.h"

#include <QtWidgets/QVBoxLayout>

namespace {

const QSize kScreenSize(960, 660);
const QString kQuietSetName = QStringLiteral("Quiet");

// The store's "Manual" set at half of every fan's range, a quiet set at the minimum and one
// condition on the first temperature sensor; made once, whichever scene comes first.
std::shared_ptr<KRFanSetEntity> prepareFanRules(KRScreensFixture& fixture) {
    KRSensorDataStore& store = *fixture.sensorDataStore();
    const auto fans = store.fanSensors();
    auto fanSets = store.allFanSets();
    if (fanSets.size() < 2) {
        if (fanSets.isEmpty()) {
            fanSets.append(store.createFanSetWithName(QStringLiteral("Manual"), {}));
        }
        fanSets.first()->setValueDict(KRFanSpeed::speedsWithFraction({}, 0.5, fans));
        auto quiet =
            store.createFanSetWithName(kQuietSetName, KRFanSpeed::speedsWithFraction({}, 0, fans));
        quiet->setCreated(fanSets.first()->created().addSecs(1));
        const auto temperatures = store.tempSensors();
        if (!temperatures.isEmpty()) {
            store.createFanConditionWithFanSet(fanSets.first(), temperatures.first(), 80, 0, false);
        }
        store.save();
        fanSets = store.allFanSets();
    }
    store.setManualFanSetId(fanSets.first()->identifier());
    return fanSets.first();
}

KRScreensGallery::Scene::Build fanScreen(unsigned mode) {
    return [mode](KRScreensFixture& fixture) -> std::unique_ptr<QWidget> {
        prepareFanRules(fixture);
        fixture.sensorDataStore()->setFanControlMode(mode);
        auto controller = KRNibRegistry::shared().instantiateController(
            KRFanDetailViewController::storyboardName,
            KRFanDetailViewController::storyboardIdentifier);
        controller->setAutoFillBackground(true);
        return controller;
    };
}

// The panel as the menu-bar panel sizes it in manual mode.
std::unique_ptr<QWidget> fanControlPanel(KRScreensFixture& fixture) {
    auto screen = fanScreen(KRSensorDataStore::FanControlManual)(fixture);
    auto* fanScreen = qobject_cast<KRFanDetailViewController*>(screen.get());
    auto frame = std::make_unique<QWidget>();
    frame->setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(frame.get());
    layout->setContentsMargins(0, 0, 0, 0);
    KRFanControlView* panel = fanScreen->fanDetailView()->fanControlView();
    panel->setMinimumWidth(0);
    panel->setMaximumWidth(QWIDGETSIZE_MAX);
    panel->setParent(frame.get());
    layout->addWidget(panel);
    // The screen goes with the frame, so the panel keeps its owner.
    screen.release()->setParent(frame.get(), Qt::Window);
    return frame;
}

std::unique_ptr<QWidget> rulesEditor(KRScreensFixture& fixture) {
    prepareFanRules(fixture);
    fixture.sensorDataStore()->setFanControlMode(KRSensorDataStore::FanControlManual);
    auto controller = KRNibRegistry::shared().instantiateController(
        KRFanControlSettingViewController::storyboardName,
        KRFanControlSettingViewController::storyboardIdentifier);
    if (auto* editor = qobject_cast<KRFanControlSettingViewController*>(controller.get())) {
        editor->setPreferredMode(KRSensorDataStore::FanControlAuto);
    }
    return controller;
}

const bool registered = KRScreensGallery::registerScenes(
    QStringLiteral("fan"),
    {{QStringLiteral("fan-screen-system"), kScreenSize,
      fanScreen(KRSensorDataStore::FanControlSystem)},
     {QStringLiteral("fan-screen-manual"), kScreenSize,
      fanScreen(KRSensorDataStore::FanControlManual)},
     {QStringLiteral("fan-screen-auto-boost"), kScreenSize,
      fanScreen(KRSensorDataStore::FanControlAuto)},
     {QStringLiteral("fan-control-panel-manual"), QSize(280, 188), fanControlPanel},
     {QStringLiteral("fan-rules-editor"), QSize(740, 640), rulesEditor}});

} // namespace
