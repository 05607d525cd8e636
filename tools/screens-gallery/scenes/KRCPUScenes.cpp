// The processor screen of the main window with a minute of history, and the two sections the
// processor drop-down panel takes from it.
#include "app/screens/KRCPUAverageCell.h"
#include "app/screens/KRCPUUptimeCell.h"
#include "app/screens/KRCPUViewController.h"
#include "core/data/KRDataManager.h"
#include "core/monitoring/KRCPUMonitor.h"
#include "core/sensing/KRCPUAverageReader.h"
#include "core/sensing/KRCPULoadReader.h"
#include "core/sensing/KRCPUProcessReader.h"
#include "core/sensing/KRSystemDevice.h"
#include "platform/foundation/KRMainQueue.h"
#include "tools/screens-gallery/KRScreensFixture.h"
#include "tools/screens-gallery/KRScreensGallery.h"

#include <QtCore/QDateTime>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

namespace {

const QSize kScreenSize(960, 660);
constexpr int kHistorySeconds = 60;
constexpr int kReadingSeconds = 2;

// A calm, repeatable minute of use: a slow swell with the system at about a third of the user
// share, each core on a phase of its own, the efficiency cores busier than the others.
KRCPULoadInfo reading(int step, const std::vector<KRCPUCore>& cores) {
    const double wave = 0.5 + 0.5 * std::sin(step / 4.0) * std::cos(step / 11.0);
    KRCPULoadInfo info;
    info.userLoad = 0.14 + 0.22 * wave;
    info.systemLoad = 0.05 + 0.07 * (1 - wave);
    info.idleLoad = 1 - info.userLoad - info.systemLoad;
    info.totalUsage = info.userLoad + info.systemLoad;
    double sums[2] = {0, 0};
    int counts[2] = {0, 0};
    for (std::size_t i = 0; i < cores.size(); ++i) {
        const bool efficiency = cores[i].type == KRCPUCoreTypeEfficiency;
        const double phase = 0.5 + 0.5 * std::sin(step / 3.0 + static_cast<double>(i) * 1.3);
        const double usage = std::clamp(
            info.totalUsage * (efficiency ? 1.5 : 0.8) + 0.25 * (phase - 0.5), 0.02, 1.0);
        info.usagePerCore.push_back({usage, cores[i]});
        sums[efficiency ? 0 : 1] += usage;
        ++counts[efficiency ? 0 : 1];
    }
    if (counts[0] > 0) {
        info.usageECores = sums[0] / counts[0];
    }
    if (counts[1] > 0) {
        info.usagePCores = sums[1] / counts[1];
    }
    return info;
}

struct Clock {
    QDateTime now;
};

// The screen as it looks after a minute: the real busiest processes and load averages of this
// machine, and a minute of load readings on a clock that ends now.
std::unique_ptr<QWidget> processorScreen(KRScreensFixture& fixture) {
    auto clock = std::make_shared<Clock>(
        Clock{QDateTime::currentDateTimeUtc().addSecs(-(kHistorySeconds + kReadingSeconds))});
    KRDataManager& manager = KRDataManager::shared();
    // No settings store: no timers, so the readings here are the only ones.
    auto monitor = KRCPUMonitor::create(
        {manager.cpuDataStore(), nullptr, std::make_shared<KRCPULoadReader>(),
         std::make_shared<KRCPUProcessReader>(), std::make_shared<KRCPUAverageReader>(),
         [clock] { return clock->now; }});
    monitor->setup();
    auto controller = KRTwoPhase::make<KRCPUViewController>(
        KRCPUViewController::Dependencies{monitor, fixture.sensorDataStore()});
    KRMainQueue::drain();
    const auto cores = KRSystemDevice::device().cpuInfo()->coreList;
    for (int step = 0; step <= kHistorySeconds / kReadingSeconds; ++step) {
        clock->now = clock->now.addSecs(kReadingSeconds);
        monitor->readerDidReadWithResult(*monitor->loadReader(), reading(step, cores));
        KRMainQueue::drain();
    }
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
