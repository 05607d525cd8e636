#pragma once

#include "core/monitoring/KRCPUMonitorDelegate.h"
#include "core/sensing/KRCPULoadInfo.h"
#include "menubar/KRMenuBarController.h"

#include <QtCore/QList>

#include <functional>
#include <memory>
#include <optional>

class KRBaseMonitor;
class KRCPUMenuViewModel;

// The processor status item: its text items show the usage shares of the latest load sample,
// the load averages and the uptime, by their identifiers, refreshed on every sample of the
// processor monitor and whenever the panel opens. Its panel is the storyboard "CPU"'s popup view
// controller.
class KRCPUMenuBarController : public KRMenuBarController, public KRCPUMonitorDelegate {
public:
    static inline const QString kStoryboardName = QStringLiteral("CPU");

    struct Dependencies {
        // A new one over the data manager's store when null.
        std::shared_ptr<KRCPUMenuViewModel> cpuMenuViewModel;
        // The monitor whose samples it shows; the process's processor monitor when null.
        std::shared_ptr<KRBaseMonitor> cpuMonitor;
        // The uptime text, null when there is none; the machine description's when unset.
        std::function<QString()> uptime;
        // The system's when null.
        KRStatusBar* statusBar = nullptr;
    };

    // In this order: the view model, the binding, the monitor's delegate list, the
    // notifications, the views, the item.
    static std::shared_ptr<KRCPUMenuBarController> create(Dependencies dependencies);
    static std::shared_ptr<KRCPUMenuBarController> create();

    const std::shared_ptr<KRCPUMenuViewModel>& cpuMenuViewModel() const {
        return cpuMenuViewModel_;
    }
    // The latest load sample; none before the first.
    const std::optional<KRCPULoadInfo>& loadInfo() const { return loadInfo_; }
    void setLoadInfo(const std::optional<KRCPULoadInfo>& loadInfo) { loadInfo_ = loadInfo; }
    // The latest load averages; empty before the first. Only a list of three is shown.
    const QList<double>& loadValues() const { return loadValues_; }
    void setLoadValues(const QList<double>& loadValues) { loadValues_ = loadValues; }

    void cpuMonitorDidReadLoadInfo(const KRCPULoadInfo& loadInfo) override;
    void cpuMonitorDidReadLoadAverage(const std::array<double, 3>& values) override;

    // The text of a processor item for the latest figures: the shares read 0 and a load average
    // "--" before the first sample; null (the text stays) for an identifier that is none of
    // them, or for a load average while the list does not hold three.
    static QString textForIdentifier(const QString& identifier,
                                     const std::optional<KRCPULoadInfo>& loadInfo,
                                     const QList<double>& loadValues, const QString& uptime);

protected:
    KRMenuViewModel& menuViewModel() const override;
    void writeTexts() override;

private:
    struct Key {
        explicit Key() = default;
    };

public:
    KRCPUMenuBarController(Key, Dependencies dependencies);

private:
    std::shared_ptr<KRCPUMenuViewModel> cpuMenuViewModel_;
    std::shared_ptr<KRBaseMonitor> cpuMonitor_;
    std::function<QString()> uptime_;
    std::optional<KRCPULoadInfo> loadInfo_;
    QList<double> loadValues_;
};
