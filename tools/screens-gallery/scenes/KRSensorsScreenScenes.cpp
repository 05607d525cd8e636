// The sensors screen of the main window: its first tab as it opens, and its last tab with
// another sensor chosen and the day's history.
#include "app/screens/KRSensorDetailViewController.h"
#include "core/data/KRDataManager.h"
#include "core/data/KRSettingsDataStore.h"
#include "platform/ui/KRNibRegistry.h"
#include "tools/screens-gallery/KRScreensFixture.h"
#include "tools/screens-gallery/KRScreensGallery.h"

namespace {

const QSize kScreenSize(960, 660);

// The screen over the shared time range of its graphs.
KRScreensGallery::Scene::Build screen(unsigned timeRange) {
    return [timeRange](KRScreensFixture&) -> std::unique_ptr<QWidget> {
        KRDataManager::shared().settingsDataStore()->setGraphTimeRange(timeRange);
        auto controller = KRNibRegistry::shared().instantiateController(
            KRSensorDetailViewController::storyboardName,
            KRSensorDetailViewController::storyboardIdentifier);
        controller->setAutoFillBackground(true);
        return controller;
    };
}

// The last tab, with its third sensor (or its last) chosen as a user would.
void chooseLastTabAndThirdSensor(QWidget* scene, KRScreensFixture&) {
    auto* controller = qobject_cast<KRSensorDetailViewController*>(scene);
    if (!controller || controller->detailViews().isEmpty()) {
        return;
    }
    controller->tabView()->setCurrentIndex(controller->tabView()->count() - 1);
    KRSensorDetailView* detail = controller->detailViews().last();
    KRSensorListView* list = detail->sensorListView();
    const int row = std::min(2, list->numberOfRows() - 1);
    if (row >= 0) {
        list->tableView()->selectRow(row);
        list->tableViewSelected();
    }
}

const bool registered = KRScreensGallery::registerScenes(
    QStringLiteral("sensors"), {{QStringLiteral("sensors-screen"), kScreenSize, screen(0)},
                                {QStringLiteral("sensors-screen-last-tab-day"), kScreenSize,
                                 screen(1), chooseLastTabAndThirdSensor}});

} // namespace
