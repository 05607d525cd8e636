#pragma once

#include "app/screens/KRCPUAverageView.h"
#include "app/screens/KRCPUProcessesView.h"
#include "app/screens/KRCPUTempView.h"
#include "app/screens/KRCPUUptimeView.h"
#include "app/screens/KRCPUUsageGraphView.h"
#include "app/screens/KRCPUUsagePerCoreView.h"
#include "app/screens/KRCPUUsageView.h"
#include "app/shell/KRViewController.h"
#include "core/monitoring/KRCPUMonitorDelegate.h"
#include "platform/ui/KRDelegateHandle.h"

#include <QtCore/QPointer>

#include <memory>

class KRCPUMonitor;
class KRSensorDataStore;
class KRSensorViewModel;

// The processor screen: overall and per-core use, the last minute's use, the busiest
// processes, the processor temperatures, the load averages and the uptime. It follows the
// processor monitor, which it starts when it loads and never stops, and the stored sensors.
class KRCPUViewController : public KRViewController, public KRCPUMonitorDelegate {
    Q_OBJECT
public:
    static inline const QString kStoryboardName = QStringLiteral("CPU");
    static inline const QString kIdentifier = QStringLiteral("cpuViewController");
    // The temperatures shown, in this order, as far as the store has them.
    static inline const QString kAverageTemperatureKey = QStringLiteral("AverageCPU");
    static inline const QString kHottestTemperatureKey = QStringLiteral("HottestCPU");

    struct Dependencies {
        // The process's monitor when null.
        std::shared_ptr<KRCPUMonitor> cpuMonitor;
        // The data manager's store when null.
        std::shared_ptr<KRSensorDataStore> sensorDataStore;
    };

    explicit KRCPUViewController(KRConstructionKey key, Dependencies dependencies = {});
    ~KRCPUViewController() override;

    const std::shared_ptr<KRSensorViewModel>& sensorViewModel() const { return sensorViewModel_; }

    // Every section from the monitor's latest results, the uptime and the stored sensors.
    void updateUI() override;
    void updateTempUI();

    void cpuMonitorDidReadLoadInfo(const KRCPULoadInfo& loadInfo) override;
    void cpuMonitorDidReadTopProcesses(const std::vector<KRCPUProcess>& processes) override;
    void cpuMonitorDidReadLoadAverage(const std::array<double, 3>& values) override;

    KRCPUUsageView* usageView() const { return usageView_; }
    KRCPUUsagePerCoreView* usagePerCoreView() const { return usagePerCoreView_; }
    KRCPUUsageGraphView* usageGraphView() const { return usageGraphView_; }
    KRCPUProcessesView* topProcessView() const { return topProcessView_; }
    KRCPUTempView* tempView() const { return tempView_; }
    KRCPUAverageView* averageView() const { return averageView_; }
    KRCPUUptimeView* uptimeView() const { return uptimeView_; }

protected:
    void viewDidLoad() override;
    void viewWillAppear() override;

private:
    void configureBinding();

    std::shared_ptr<KRCPUMonitor> cpuMonitor_;
    std::shared_ptr<KRSensorDataStore> sensorDataStore_;
    std::shared_ptr<KRSensorViewModel> sensorViewModel_;
    QPointer<KRCPUUsageView> usageView_;
    QPointer<KRCPUUsagePerCoreView> usagePerCoreView_;
    QPointer<KRCPUUsageGraphView> usageGraphView_;
    QPointer<KRCPUProcessesView> topProcessView_;
    QPointer<KRCPUTempView> tempView_;
    QPointer<KRCPUAverageView> averageView_;
    QPointer<KRCPUUptimeView> uptimeView_;
    KRDelegateHandle delegateHandle_;
};
