#pragma once

#include "app/charts/KRBarChartView.h"
#include "app/screens/KRLegendEntryView.h"
#include "app/shell/KRView.h"
#include "core/sensing/KRCPUInfo.h"
#include "core/sensing/KRCPULoadInfo.h"

#include <QtCore/QPointer>
#include <QtWidgets/QLabel>

#include <memory>
#include <optional>
#include <vector>

// Usage per core as a row of level-meter bars, efficiency cores in teal and the others in blue,
// with a legend of the efficiency- and performance-core means for the kinds the machine has.
// A machine that lists no cores (an Intel Mac) shows the no-data text in place of the bars.
class KRCPUUsagePerCoreView : public KRView {
    Q_OBJECT
public:
    struct LegendVisibility {
        bool legend;
        bool efficiency;
        bool performance;
    };

    explicit KRCPUUsagePerCoreView(KRConstructionKey key);

    const std::optional<KRCPULoadInfo>& loadInfo() const { return loadInfo_; }
    void setLoadInfo(std::optional<KRCPULoadInfo> loadInfo) { loadInfo_ = std::move(loadInfo); }
    // The processor facts whose core counts the legend follows; the machine description's when
    // none is given.
    void setCPUInfo(std::shared_ptr<const KRCPUInfo> cpuInfo) { cpuInfo_ = std::move(cpuInfo); }

    void localizeUI() override;
    void updateUI() override;

    // The legend row shows when the machine has either kind; each entry only for its own kind.
    // Counts a failed query left are no cores.
    static LegendVisibility legendVisibility(const KRCPUInfo& cpuInfo);
    static std::vector<KRBarValue> barValues(const std::vector<KRCPUCoreUsage>& usagePerCore);

    QLabel* sectionField() const { return sectionField_; }
    KRBarChartView* barChartView() const { return barChartView_; }
    QLabel* noDataField() const { return noDataField_; }
    QWidget* epCoresView() const { return epCoresView_; }
    KRLegendEntryView* eCoresView() const { return eCoresView_; }
    KRLegendEntryView* pCoresView() const { return pCoresView_; }

private:
    static QWidget* loadNib(KRCPUUsagePerCoreView& owner);
    static const bool nibRegistered_;

    std::optional<KRCPULoadInfo> loadInfo_;
    std::shared_ptr<const KRCPUInfo> cpuInfo_;
    QPointer<QLabel> sectionField_;
    QPointer<KRBarChartView> barChartView_;
    QPointer<QLabel> noDataField_;
    QPointer<QWidget> epCoresView_;
    QPointer<KRLegendEntryView> eCoresView_;
    QPointer<KRLegendEntryView> pCoresView_;
};
