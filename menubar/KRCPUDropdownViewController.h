#pragma once

#include "core/monitoring/KRCPUMonitorDelegate.h"
#include "core/sensing/KRCPULoadInfo.h"
#include "core/sensing/KRCPULoadInfoItem.h"
#include "core/sensing/KRCPUProcess.h"
#include "menubar/KRDropdownViewController.h"

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class KRBaseMonitor;
class KRCPUMenuDataStore;
class KRCPUMenuViewModel;

// The panel of the processor status item: total usage, the usage graph, usage per core, the
// busiest processes, the load averages, the uptime and the application buttons, as the user
// chose and ordered them, with the live values of the processor monitor. It loads when it first
// opens: only then does it join the monitor and start it. Its height follows the sections each
// time it opens; the monitor's readings make the sections again at the height it has.
class KRCPUDropdownViewController : public KRDropdownViewController, public KRCPUMonitorDelegate {
    Q_OBJECT
public:
    static inline const QString kStoryboardName = QStringLiteral("CPU");
    static inline const QString kIdentifier = QStringLiteral("popupViewController");

    // What the monitor holds at the moment.
    struct Readings {
        std::optional<KRCPULoadInfo> loadInfo;
        std::vector<KRCPULoadInfoItem> loadInfoItems;
        std::vector<KRCPUProcess> topProcesses;
        std::optional<std::array<double, 3>> loadValues;
    };

    struct Dependencies {
        // The data manager's when null.
        std::shared_ptr<KRCPUMenuDataStore> cpuMenuDataStore;
        // The monitor the panel joins and starts; the process's processor monitor when null.
        std::shared_ptr<KRBaseMonitor> cpuMonitor;
        // The monitor's readings; read from the monitor when it is a processor monitor.
        std::function<Readings()> readings;
        // The uptime text, null when there is none; the machine description's when unset.
        std::function<QString()> uptime;
        // The primary screen's when unset.
        ScreenHeight visibleScreenHeight;
    };

    explicit KRCPUDropdownViewController(KRConstructionKey key, Dependencies dependencies = {});
    ~KRCPUDropdownViewController() override;

    bool isLoaded() const { return cpuMenuViewModel_ != nullptr; }
    const std::shared_ptr<KRCPUMenuViewModel>& cpuMenuViewModel() const {
        return cpuMenuViewModel_;
    }

    void setupUI() override;
    // The enabled sections, made again, and the column sized for them.
    void updateUI() override;

    std::unique_ptr<QWidget> itemForIndex(KRCollectionView& collectionView,
                                          qsizetype index) override;
    QSizeF sizeForItemAtIndex(KRCollectionView& collectionView, qsizetype index) override;

    // Each reading makes the sections again, at the height they have.
    void cpuMonitorDidReadLoadInfo(const KRCPULoadInfo& loadInfo) override;
    void cpuMonitorDidReadTopProcesses(const std::vector<KRCPUProcess>& processes) override;
    void cpuMonitorDidReadLoadAverage(const std::array<double, 3>& values) override;

protected:
    void viewWillAppear() override;

private:
    // What loading does, at the first opening.
    void loadView();

    Dependencies dependencies_;
    std::shared_ptr<KRCPUMenuViewModel> cpuMenuViewModel_;
};
