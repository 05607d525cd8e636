/*
 * Shows one bar per core, coloured by core type, above a legend with the mean use of each core
 * type. loadNib builds one widget tree for two layouts, the roomy one and the narrow menu one.
 * updateUI takes the bars and means from the stored reading, but takes the legend's visibility
 * from the processor facts, so the legend can stay up with "--" while there is no reading.
 */
#include "app/screens/KRCPUUsagePerCoreView.h"

#include "app/screens/KRCPUUsageView.h"
#include "app/screens/KRScreenText.h"
#include "app/screens/KRSectionBox.h"
#include "app/shell/KRShadowBox.h"
#include "core/data/KRColorExtension.h"
#include "core/data/KRLocalized.h"
#include "core/sensing/KRSystemDevice.h"
#include "platform/ui/KRNibRegistry.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

namespace {

constexpr int kChartHeight = 100;
constexpr int kMenuChartHeight = 60;

// A mean of 0 is a real value and reads "0%"; only a missing one gives "--".
QString meanText(const std::optional<double>& mean) {
    return mean ? KRCPUUsageView::percentText(*mean) : QStringLiteral("--");
}

} // namespace

const bool KRCPUUsagePerCoreView::nibRegistered_ =
    KRNibRegistry::shared().registerNib<KRCPUUsagePerCoreView>(
        QStringLiteral("KRCPUUsagePerCoreView"), &KRCPUUsagePerCoreView::loadNib);

KRCPUUsagePerCoreView::KRCPUUsagePerCoreView(KRConstructionKey key) : KRView(key) {}

QWidget* KRCPUUsagePerCoreView::loadNib(KRCPUUsagePerCoreView& owner) {
    auto* root = new QWidget;
    const KRSectionBox::Parts parts = KRSectionBox::install(root);
    owner.sectionField_ = parts.titleField;
    // The menu-bar panel's narrow section lists the two means one under the other.
    const bool menu = KRNibRegistry::shared().usesMenuVariants();
    if (menu) {
        parts.content->setContentsMargins(12, 8, 12, 8);
        parts.content->setSpacing(6);
    }
    owner.barChartView_ = new KRBarChartView(parts.box);
    owner.barChartView_->setMinimumHeight(menu ? kMenuChartHeight : kChartHeight);
    // The layout sits on the chart itself, so the no-data text is centred over the bars' area and
    // needs no room of its own.
    auto* overChart = new QVBoxLayout(owner.barChartView_);
    owner.noDataField_ =
        KRScreenText::label(owner.barChartView_, 14, QFont::Normal, Qt::AlignCenter);
    overChart->addWidget(owner.noDataField_);
    parts.content->addWidget(owner.barChartView_, 1);
    owner.epCoresView_ = new QWidget(parts.box);
    // QBoxLayout takes its direction at run time, so one code path serves both the stacked and the
    // side-by-side legend.
    auto* legend = new QBoxLayout(menu ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight,
                                  owner.epCoresView_);
    legend->setContentsMargins(0, 0, 0, 0);
    legend->setSpacing(menu ? 2 : 24);
    // Passes the colour function rather than a colour, so the entry can ask for the current one.
    // The teal and blue must match those in barValues.
    owner.eCoresView_ = new KRLegendEntryView(&KRColorExtension::systemTealColor, parts.box);
    owner.pCoresView_ = new KRLegendEntryView(&KRColorExtension::systemBlueColor, parts.box);
    legend->addWidget(owner.eCoresView_);
    legend->addWidget(owner.pCoresView_);
    legend->addStretch(1);
    parts.content->addWidget(owner.epCoresView_);
    return root;
}

void KRCPUUsagePerCoreView::localizeUI() {
    sectionField_->setText(KRLocalized::string(QStringLiteral("cpu-usage-per-core-section-field")));
    noDataField_->setText(KRLocalized::string(QStringLiteral("no-data-title")));
    eCoresView_->titleField()->setText(
        KRLocalized::string(QStringLiteral("cpu-efficiency-cores-field")));
    pCoresView_->titleField()->setText(
        KRLocalized::string(QStringLiteral("cpu-performance-cores-field")));
}

KRCPUUsagePerCoreView::LegendVisibility
KRCPUUsagePerCoreView::legendVisibility(const KRCPUInfo& cpuInfo) {
    // With 4 efficiency and 4 performance cores all three flags are true; with 0 and 8 the legend
    // shows the performance entry alone; with 0 and 0 the whole row goes.
    const bool efficiency = cpuInfo.knownECoreCount() > 0;
    const bool performance = cpuInfo.knownPCoreCount() > 0;
    return {efficiency || performance, efficiency, performance};
}

std::vector<KRBarValue>
KRCPUUsagePerCoreView::barValues(const std::vector<KRCPUCoreUsage>& usagePerCore) {
    std::vector<KRBarValue> values;
    values.reserve(usagePerCore.size());
    for (const KRCPUCoreUsage& core : usagePerCore) {
        // Only the efficiency type is teal; a core of another type falls to blue.
        values.emplace_back(core.usage, core.cpuCore.type == KRCPUCoreTypeEfficiency
                                            ? KRColorExtension::systemTealColor()
                                            : KRColorExtension::systemBlueColor());
    }
    return values;
}

void KRCPUUsagePerCoreView::updateUI() {
    barChartView_->setValues(loadInfo_ ? barValues(loadInfo_->usagePerCore)
                                       : std::vector<KRBarValue>());
    // Asks the chart rather than loadInfo_, so the text appears both without a reading and with a
    // reading that lists no cores.
    noDataField_->setVisible(barChartView_->values().empty());
    KRScreenText::setTextColor(noDataField_, KRColorExtension::secondaryLabelColor());
    // Facts given through setCPUInfo win; otherwise the device is asked again at each update.
    const auto cpuInfo = cpuInfo_ ? cpuInfo_ : KRSystemDevice::device().cpuInfo();
    const LegendVisibility visibility = legendVisibility(*cpuInfo);
    epCoresView_->setVisible(visibility.legend);
    // The entries are children of the hidden row's layout, so their texts and own visibility can
    // wait until the row is shown again.
    if (!visibility.legend) {
        return;
    }
    eCoresView_->setVisible(visibility.efficiency);
    pCoresView_->setVisible(visibility.performance);
    eCoresView_->valueField()->setText(meanText(loadInfo_ ? loadInfo_->usageECores : std::nullopt));
    pCoresView_->valueField()->setText(meanText(loadInfo_ ? loadInfo_->usagePCores : std::nullopt));
}
