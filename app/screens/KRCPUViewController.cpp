/*
 * Lays out the processor screen in two columns and feeds its sections from a processor monitor and
 * a sensor view model. Data arrives in two ways: updateUI pulls the monitor's current state into
 * every section, while the monitor's callbacks and the sensor binding push single readings as they
 * come. Pushed readings are dropped while drawsSampleNow is false, and the updateUI of the next
 * appearance catches up.
 */
#include "app/screens/KRCPUViewController.h"

#include "app/screens/KRSensorViewModel.h"
#include "app/shell/KRAnalyticsHelper.h"
#include "core/data/KRSensorEntity.h"
#include "core/monitoring/KRCPUMonitor.h"
#include "core/sensing/KRSystemDevice.h"
#include "platform/ui/KRNibRegistry.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

namespace {

const bool storyboardRegistered = KRNibRegistry::shared().registerStoryboard(
    KRCPUViewController::kStoryboardName, KRCPUViewController::kIdentifier,
    [] { return KRTwoPhase::make<KRCPUViewController>(); });

constexpr int kMargin = 16;
constexpr int kSpacing = 12;

// A section with stretch 0 leaves the column's spare height to the one with stretch 1: the graph
// on the left, the processes on the right.
template <typename View> View* addSection(QVBoxLayout* column, QWidget* parent, int stretch = 0) {
    View* view = KRTwoPhase::makeChild<View>(parent);
    column->addWidget(view, stretch);
    return view;
}

} // namespace

KRCPUViewController::KRCPUViewController(KRConstructionKey key, Dependencies dependencies)
    : KRViewController(key), cpuMonitor_(std::move(dependencies.cpuMonitor)),
      sensorDataStore_(std::move(dependencies.sensorDataStore)) {
    auto* columns = new QHBoxLayout(this);
    columns->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    columns->setSpacing(kSpacing);
    auto* left = new QVBoxLayout;
    left->setSpacing(kSpacing);
    auto* right = new QVBoxLayout;
    right->setSpacing(kSpacing);
    // The stretches 11 and 9 split the width 55 to 45: of 1000 pixels, 550 go left and 450 right.
    columns->addLayout(left, 11);
    columns->addLayout(right, 9);
    usageView_ = addSection<KRCPUUsageView>(left, this);
    usagePerCoreView_ = addSection<KRCPUUsagePerCoreView>(left, this);
    usageGraphView_ = addSection<KRCPUUsageGraphView>(left, this, 1);
    topProcessView_ = addSection<KRCPUProcessesView>(right, this, 1);
    tempView_ = addSection<KRCPUTempView>(right, this);
    averageView_ = addSection<KRCPUAverageView>(right, this);
    uptimeView_ = addSection<KRCPUUptimeView>(right, this);
    // Room for the two temperatures; the processes take what is left.
    tempView_->setFixedHeight(2 * KRCPUTempView::kRowHeight + 46);
}

KRCPUViewController::~KRCPUViewController() = default;

void KRCPUViewController::viewDidLoad() {
    KRViewController::viewDidLoad();
    // A monitor passed in is kept; the shared one stands in for a null. This must be settled
    // before updateUI, which uses the monitor unchecked.
    if (!cpuMonitor_) {
        cpuMonitor_ = KRCPUMonitor::shared();
    }
    sensorViewModel_ = sensorDataStore_ ? KRSensorViewModel::create({sensorDataStore_, nullptr})
                                        : KRSensorViewModel::create();
    configureBinding();
    // Registered before start below, so that a reading taken at once can reach the sections.
    cpuMonitor_->addDelegate(delegateHandle_.as<KRCPUMonitorDelegate>(this));
    setupUI();
    localizeUI();
    // The main application started it already; a second start reads at once.
    cpuMonitor_->start();
}

void KRCPUViewController::viewWillAppear() {
    updateUI();
    KRAnalyticsHelper::logEvent(QStringLiteral("[CPU] Screen View"));
}

void KRCPUViewController::configureBinding() {
    // The binding may call the closure after the controller is gone; the QPointer is null by then,
    // where a plain this would dangle.
    QPointer<KRCPUViewController> self(this);
    sensorViewModel_->sensorsBinding().bind([self](const auto&) {
        if (self && self->drawsSampleNow()) {
            self->updateTempUI();
        }
    });
}

void KRCPUViewController::updateUI() {
    usageView_->setLoadInfo(cpuMonitor_->loadInfo());
    usageView_->updateUI();
    usageGraphView_->setLoadInfoItems(cpuMonitor_->loadInfoItems());
    usageGraphView_->updateUI();
    usagePerCoreView_->setLoadInfo(cpuMonitor_->loadInfo());
    usagePerCoreView_->updateUI();
    topProcessView_->setTopProcesses(cpuMonitor_->topProcesses());
    topProcessView_->updateUI();
    // Without averages the view keeps the values it was last given.
    if (const auto& values = cpuMonitor_->loadValues()) {
        averageView_->setLoadValues({values->begin(), values->end()});
    }
    averageView_->updateUI();
    // The callbacks below leave the uptime alone, so it moves on only when updateUI runs.
    uptimeView_->setUptimeValue(KRSystemDevice::device().getUptimeValue());
    uptimeView_->updateUI();
    updateTempUI();
}

void KRCPUViewController::updateTempUI() {
    QList<std::shared_ptr<KRSensorEntity>> sensors;
    // The outer loop runs over the keys, so the average comes before the hottest whatever the view
    // model's order: a list of hottest, other, average gives average, hottest. The break takes the
    // first match for a key, and a key without a sensor adds no row.
    for (const QString& key : {kAverageTemperatureKey, kHottestTemperatureKey}) {
        for (const auto& sensor : sensorViewModel_->sensors()) {
            if (sensor->key() == key) {
                sensors.append(sensor);
                break;
            }
        }
    }
    tempView_->setSensors(sensors);
    tempView_->updateUI();
}

void KRCPUViewController::cpuMonitorDidReadLoadInfo(const KRCPULoadInfo& loadInfo) {
    if (!drawsSampleNow()) {
        return;
    }
    usageView_->setLoadInfo(loadInfo);
    usageView_->updateUI();
    usagePerCoreView_->setLoadInfo(loadInfo);
    usagePerCoreView_->updateUI();
    // The callback carries one reading, but the curves need the whole series, so that is fetched
    // from the monitor.
    usageGraphView_->setLoadInfoItems(cpuMonitor_->loadInfoItems());
    usageGraphView_->updateUI();
}

void KRCPUViewController::cpuMonitorDidReadTopProcesses(
    const std::vector<KRCPUProcess>& processes) {
    if (!drawsSampleNow()) {
        return;
    }
    topProcessView_->setTopProcesses(processes);
    topProcessView_->updateUI();
}

void KRCPUViewController::cpuMonitorDidReadLoadAverage(const std::array<double, 3>& values) {
    if (!drawsSampleNow()) {
        return;
    }
    // Copied into a vector of three, the one length for which the view changes its fields.
    averageView_->setLoadValues({values.begin(), values.end()});
    averageView_->updateUI();
}
