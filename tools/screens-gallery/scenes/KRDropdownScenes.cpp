// The drop-down panels of the menu-bar application as its popovers hold them: the sensor panel
// in manual and in system mode with a sensor under the pointer, the detail popover of a sensor,
// and the processor panel with every section after a minute of readings. They are built as the
// menu-bar application builds its shared views.
#include "app/screens/KRFanSpeed.h"
#include "core/data/KRDataManager.h"
#include "core/data/KRFanSetEntity.h"
#include "core/data/KRSensorCategoryEntity.h"
#include "core/data/KRSensorDataStore.h"
#include "core/data/KRSensorEntity.h"
#include "core/monitoring/KRCPUMonitor.h"
#include "menubar/KRCPUDropdownViewController.h"
#include "menubar/KRSensorDropdownDetailViewController.h"
#include "menubar/KRSensorDropdownViewController.h"
#include "menubar/KRSensorListCell.h"
#include "platform/foundation/KRMainQueue.h"
#include "platform/ui/KRNibRegistry.h"
#include "tools/screens-gallery/KRCPULoadHistory.h"
#include "tools/screens-gallery/KRScreensFixture.h"
#include "tools/screens-gallery/KRScreensGallery.h"

#include <QtWidgets/QVBoxLayout>

namespace {

// The menu-bar application's build of the shared views while the scene is made.
template <typename Build> std::unique_ptr<QWidget> asInTheMenuBar(Build build) {
    KRNibRegistry& registry = KRNibRegistry::shared();
    const bool before = registry.usesMenuVariants();
    registry.setUsesMenuVariants(true);
    std::unique_ptr<QWidget> content = build();
    registry.setUsesMenuVariants(before);
    return content;
}

// The content in a frame as the popover draws it.
std::unique_ptr<QWidget> inPopoverFrame(std::unique_ptr<QWidget> content) {
    auto frame = std::make_unique<QFrame>();
    frame->setFrameShape(QFrame::Box);
    frame->setFrameShadow(QFrame::Plain);
    frame->setForegroundRole(QPalette::Mid);
    frame->setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(frame.get());
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(content.release());
    return frame;
}

// The panel in its frame as it first opens: its sections are made then.
std::unique_ptr<QWidget> opened(std::unique_ptr<QWidget> panel) {
    auto frame = inPopoverFrame(std::move(panel));
    frame->setAttribute(Qt::WA_DontShowOnScreen);
    frame->show();
    KRMainQueue::drain();
    return frame;
}

KRScreensGallery::Scene::Build sensorPanel(unsigned mode) {
    return [mode](KRScreensFixture& fixture) {
        KRSensorDataStore& store = *fixture.sensorDataStore();
        // The store's first fan set drives the fans at half their range in manual mode.
        const auto fanSets = store.allFanSets();
        if (!fanSets.isEmpty()) {
            fanSets.first()->setValueDict(
                KRFanSpeed::speedsWithFraction({}, 0.5, store.fanSensors()));
            store.save();
            store.setManualFanSetId(fanSets.first()->identifier());
        }
        store.setFanControlMode(mode);
        return asInTheMenuBar([&] {
            return opened(KRTwoPhase::make<KRSensorDropdownViewController>(
                KRSensorDropdownViewController::Dependencies{fixture.sensorDataStore(),
                                                             nullptr,
                                                             nullptr,
                                                             {},
                                                             [] { return true; },
                                                             [](const QString&) {},
                                                             {},
                                                             [] { return std::optional<int>(); }}));
        });
    };
}

// The second sensor of the first list, under the pointer.
void pointAtASensor(QWidget* scene, KRScreensFixture&) {
    auto* panel = scene->findChild<KRSensorDropdownViewController*>();
    if (!panel) {
        return;
    }
    for (QWidget* item : panel->collectionView()->items()) {
        if (auto* list = qobject_cast<KRSensorListCell*>(item);
            list && list->sensors().size() > 1) {
            KRSensorListView* view = list->listView();
            view->trackingTableViewMouseMoved(view->tableView(),
                                              QPointF(20, KRSensorListView::kMenuRowHeight * 1.5));
            return;
        }
    }
}

std::unique_ptr<QWidget> detailPopover(KRScreensFixture& fixture) {
    return inPopoverFrame(asInTheMenuBar([&]() -> std::unique_ptr<QWidget> {
        auto controller = KRNibRegistry::shared().instantiateController(
            KRSensorDropdownDetailViewController::kStoryboardName,
            KRSensorDropdownDetailViewController::kIdentifier);
        auto* detail = qobject_cast<KRSensorDropdownDetailViewController*>(controller.get());
        const auto temperatures = fixture.sensorDataStore()->tempSensors();
        if (detail && !temperatures.isEmpty()) {
            detail->setSensor(temperatures.first());
        }
        return controller;
    }));
}

std::unique_ptr<QWidget> processorPanel(KRScreensFixture&) {
    return asInTheMenuBar([] {
        KRCPULoadHistory history;
        auto frame = opened(
            KRTwoPhase::make<KRCPUDropdownViewController>(KRCPUDropdownViewController::Dependencies{
                nullptr, history.monitor(), {}, {}, [] { return std::optional<int>(); }}));
        // The first opening started the monitor; the minute of readings follows.
        history.play();
        return frame;
    });
}

const bool registered = KRScreensGallery::registerScenes(
    QStringLiteral("dropdown"), {{QStringLiteral("sensor-dropdown-manual"), QSize(),
                                  sensorPanel(KRSensorDataStore::FanControlManual), pointAtASensor},
                                 {QStringLiteral("sensor-dropdown-system"), QSize(),
                                  sensorPanel(KRSensorDataStore::FanControlSystem)},
                                 {QStringLiteral("sensor-dropdown-detail"), QSize(), detailPopover},
                                 {QStringLiteral("cpu-dropdown"), QSize(), processorPanel}});

} // namespace
