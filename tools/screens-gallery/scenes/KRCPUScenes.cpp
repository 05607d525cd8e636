// The processor screen of the main window with a minute of history, and the two sections the
// processor drop-down panel takes from it.
#include "app/screens/KRCPUAverageCell.h"
#include "app/screens/KRCPUUptimeCell.h"
#include "app/screens/KRCPUViewController.h"
#include "core/sensing/KRSystemDevice.h"
#include "platform/foundation/KRMainQueue.h"
#include "tools/screens-gallery/KRCPULoadHistory.h"
#include "tools/screens-gallery/KRScreensFixture.h"
#include "tools/screens-gallery/KRScreensGallery.h"

#include <QtWidgets/QVBoxLayout>

namespace {

const QSize kScreenSize(960, 660);

// The screen as it looks after a minute: the real busiest processes and load averages of this
// machine, and a minute of load readings on a clock that ends now.
std::unique_ptr<QWidget> processorScreen(KRScreensFixture& fixture) {
    KRCPULoadHistory history;
    auto controller = KRTwoPhase::make<KRCPUViewController>(
        KRCPUViewController::Dependencies{history.monitor(), fixture.sensorDataStore()});
    KRMainQueue::drain();
    history.play();
    controller->setAutoFillBackground(true);
    return controller;
}

// A drop-down section at its size, on the panel's background.
template <typename Cell> std::unique_ptr<QWidget> dropdownSection(void (*fill)(Cell&)) {
    auto frame = std::make_unique<QWidget>();
    frame->setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(frame.get());
    layout->setContentsMargins(10, 10, 10, 10);
    Cell* cell = KRTwoPhase::makeChild<Cell>(frame.get());
    cell->setFixedSize(Cell::cellSize());
    fill(*cell);
    cell->updateUI();
    layout->addWidget(cell);
    return frame;
}

QSize aroundCell(QSize cell) {
    return cell + QSize(20, 20);
}

const bool registered = KRScreensGallery::registerScenes(
    QStringLiteral("cpu"),
    {{QStringLiteral("cpu-screen"), kScreenSize, processorScreen},
     {QStringLiteral("cpu-dropdown-load-average"), aroundCell(KRCPUAverageCell::cellSize()),
      [](KRScreensFixture&) {
          return dropdownSection<KRCPUAverageCell>([](KRCPUAverageCell& cell) {
              cell.setLoadValues({1.52, 1.38, 1.2});
          });
      }},
     {QStringLiteral("cpu-dropdown-uptime"), aroundCell(KRCPUUptimeCell::cellSize()),
      [](KRScreensFixture&) {
          return dropdownSection<KRCPUUptimeCell>([](KRCPUUptimeCell& cell) {
              cell.setUptimeValue(KRSystemDevice::device().getUptimeValue());
          });
      }}});

} // namespace
