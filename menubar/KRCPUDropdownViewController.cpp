/*
 * Builds the processor panel's sections and keeps them current. Nothing is pushed into existing
 * cells: a monitor callback ignores its argument and reloads the collection, which asks
 * itemForIndex for new cells filled from the readings function. The view model decides which
 * sections exist and in what order, and updateUI copies the enabled ones into the collection. The
 * view model also marks the panel as loaded, so loadView creates it before anything else.
 */
#include "menubar/KRCPUDropdownViewController.h"

#include "app/screens/KRCPUAverageCell.h"
#include "app/screens/KRCPUUptimeCell.h"
#include "app/shell/KRCPUMenuViewModel.h"
#include "app/shell/KRDropdownAppCell.h"
#include "core/data/KRDataManager.h"
#include "core/monitoring/KRCPUMonitor.h"
#include "core/sensing/KRSystemDevice.h"
#include "menubar/KRCPUProcessesCell.h"
#include "menubar/KRCPUUsageCell.h"
#include "menubar/KRCPUUsageGraphCell.h"
#include "menubar/KRCPUUsagePerCoreCell.h"
#include "platform/ui/KRNibRegistry.h"

namespace {

// Runs during static initialisation for the sake of its side effect. The two names are defined in
// the header, ahead of this constant, so they are already built here.
const bool storyboardRegistered = KRNibRegistry::shared().registerStoryboard(
    KRCPUDropdownViewController::kStoryboardName, KRCPUDropdownViewController::kIdentifier,
    [] { return KRTwoPhase::make<KRCPUDropdownViewController>(); });

// Compared with the identifiers of the view model's items. A new section needs its identifier
// here, its cell registered in setupUI, and a branch in both itemForIndex and sizeForItemAtIndex.
const QString kUsage = QStringLiteral("cpu_usage");
const QString kUsageGraph = QStringLiteral("cpu_usage_graph");
const QString kUsagePerCore = QStringLiteral("cpu_usage_per_core");
const QString kTopProcesses = QStringLiteral("cpu_top_processes");
const QString kLoadAverage = QStringLiteral("cpu_load_average");
const QString kUptime = QStringLiteral("cpu_uptime");
const QString kApplications = QStringLiteral("applications");

} // namespace

// The base class is built first, so the screen height is read before the dependencies are moved.
KRCPUDropdownViewController::KRCPUDropdownViewController(KRConstructionKey key,
                                                         Dependencies dependencies)
    : KRDropdownViewController(key, dependencies.visibleScreenHeight),
      dependencies_(std::move(dependencies)) {
    if (!dependencies_.cpuMonitor) {
        dependencies_.cpuMonitor = KRCPUMonitor::shared();
    }
    if (!dependencies_.readings) {
        // The cast gives null when the injected monitor is of another kind; the fallback then
        // returns empty readings. The weak pointer keeps the closure from being one more owner of
        // the monitor.
        const std::weak_ptr<KRCPUMonitor> monitor =
            std::dynamic_pointer_cast<KRCPUMonitor>(dependencies_.cpuMonitor);
        dependencies_.readings = [monitor] {
            const auto cpu = monitor.lock();
            return cpu ? Readings{cpu->loadInfo(), cpu->loadInfoItems(), cpu->topProcesses(),
                                  cpu->loadValues()}
                       : Readings();
        };
    }
    if (!dependencies_.uptime) {
        dependencies_.uptime = [] { return KRSystemDevice::device().getUptimeValue(); };
    }
}

KRCPUDropdownViewController::~KRCPUDropdownViewController() = default;

// Later openings skip the loading but still run updateUI, which picks up sections switched on, off
// or moved since the last time.
void KRCPUDropdownViewController::viewWillAppear() {
    if (!isLoaded()) {
        loadView();
    }
    updateUI();
}

// The order matters: updateUI returns early without the view model, and the sections must be in
// place before the monitor is joined, because its callbacks reload the collection.
void KRCPUDropdownViewController::loadView() {
    cpuMenuViewModel_ = KRCPUMenuViewModel::create(
        dependencies_.cpuMenuDataStore ? dependencies_.cpuMenuDataStore
                                       : KRDataManager::shared().cpuMenuDataStore());
    setupUI();
    localizeUI();
    updateUI();
    // Its reading at once reaches the panel on the main queue.
    dependencies_.cpuMonitor->addDelegate(delegateHandle_.as<KRCPUMonitorDelegate>(this));
    dependencies_.cpuMonitor->start();
}

void KRCPUDropdownViewController::setupUI() {
    registerItem<KRCPUUsageCell>();
    registerItem<KRCPUUsageGraphCell>();
    registerItem<KRCPUUsagePerCoreCell>();
    registerItem<KRCPUProcessesCell>();
    registerItem<KRCPUAverageCell>();
    registerItem<KRCPUUptimeCell>();
    registerItem<KRDropdownAppCell>();
}

void KRCPUDropdownViewController::updateUI() {
    if (!isLoaded()) {
        return;
    }
    // The filter keeps the view model's order, so an index in the collection counts enabled
    // sections only.
    QList<KRDropdownItem> items;
    for (const KRDropdownItem& item : cpuMenuViewModel_->dropdownItems()) {
        if (item.enabled()) {
            items.append(item);
        }
    }
    setDropdownItems(items);
    reloadAndFitCollectionView();
}

std::unique_ptr<QWidget> KRCPUDropdownViewController::itemForIndex(KRCollectionView&,
                                                                   qsizetype index) {
    const QString& identifier = identifierAt(index);
    // Handled before the readings are fetched, because the application buttons show none of them.
    if (identifier == kApplications) {
        return makeItem<KRDropdownAppCell>();
    }
    // Taken anew for each section, so a cell shows what the monitor holds when it is made.
    const Readings readings = dependencies_.readings();
    // The setters below only hand over the values; updateUI then shows them. Returning the item
    // also converts it to the general widget pointer.
    const auto filled = [](auto item) -> std::unique_ptr<QWidget> {
        if (item) {
            item->updateUI();
        }
        return item;
    };
    if (identifier == kUsage) {
        auto item = makeItem<KRCPUUsageCell>();
        item->setLoadInfo(readings.loadInfo);
        return filled(std::move(item));
    }
    if (identifier == kUsageGraph) {
        auto item = makeItem<KRCPUUsageGraphCell>();
        item->setLoadInfoItems(readings.loadInfoItems);
        return filled(std::move(item));
    }
    if (identifier == kUsagePerCore) {
        auto item = makeItem<KRCPUUsagePerCoreCell>();
        item->setLoadInfo(readings.loadInfo);
        return filled(std::move(item));
    }
    if (identifier == kTopProcesses) {
        auto item = makeItem<KRCPUProcessesCell>();
        item->setTopProcesses(readings.topProcesses);
        return filled(std::move(item));
    }
    if (identifier == kLoadAverage) {
        auto item = makeItem<KRCPUAverageCell>();
        // Before the first averages the cell gets an empty list, not three zeros, which would read
        // as an idle machine.
        item->setLoadValues(readings.loadValues ? std::vector<double>(readings.loadValues->begin(),
                                                                      readings.loadValues->end())
                                                : std::vector<double>());
        return filled(std::move(item));
    }
    if (identifier == kUptime) {
        auto item = makeItem<KRCPUUptimeCell>();
        // The uptime is not part of the monitor's readings; it is asked for each time this cell is
        // made, so it moves on with each reload.
        item->setUptimeValue(dependencies_.uptime());
        return filled(std::move(item));
    }
    return nullptr;
}

// Static sizes, so the column can be measured without making a cell. They depend on the identifier
// alone, not on the readings.
QSizeF KRCPUDropdownViewController::sizeForItemAtIndex(KRCollectionView&, qsizetype index) {
    const QString& identifier = identifierAt(index);
    if (identifier == kUsage) {
        return KRCPUUsageCell::cellSize();
    }
    if (identifier == kUsageGraph) {
        return KRCPUUsageGraphCell::cellSize();
    }
    if (identifier == kUsagePerCore) {
        return KRCPUUsagePerCoreCell::cellSize();
    }
    if (identifier == kTopProcesses) {
        return KRCPUProcessesCell::cellSize();
    }
    if (identifier == kLoadAverage) {
        return KRCPUAverageCell::cellSize();
    }
    if (identifier == kUptime) {
        return KRCPUUptimeCell::cellSize();
    }
    // The application buttons have no test of their own and take this last return.
    return KRDropdownAppCell::cellSize();
}

// Reloads instead of calling updateUI, so a reading neither changes the set of sections nor fits
// the panel's height again while it is open.
void KRCPUDropdownViewController::cpuMonitorDidReadLoadInfo(const KRCPULoadInfo&) {
    collectionView()->reloadData();
}

void KRCPUDropdownViewController::cpuMonitorDidReadTopProcesses(const std::vector<KRCPUProcess>&) {
    collectionView()->reloadData();
}

void KRCPUDropdownViewController::cpuMonitorDidReadLoadAverage(const std::array<double, 3>&) {
    collectionView()->reloadData();
}
