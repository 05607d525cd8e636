/*
 * Shows the overall processor use as a ring with a legend beside it. loadNib builds the widgets
 * and fixes the ring's size, setupUI derives the arc and font from that size, and updateUI fills
 * in the numbers. The ring draws only the system and user shares as segments, while the legend
 * lists idle as well. The red, blue and grey are named in both loadNib and the drawing code and
 * have to agree, or the legend no longer explains the ring.
 */
#include "app/screens/KRCPUUsageView.h"

#include "app/screens/KRSectionBox.h"
#include "app/shell/KRShadowBox.h"
#include "core/data/KRColorExtension.h"
#include "core/data/KRLocalized.h"
#include "platform/ui/KRHelpManager.h"
#include "platform/ui/KRNibRegistry.h"
#include "platform/ui/KRUIMetrics.h"

#include <QtGui/QCursor>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

namespace {

constexpr int kRingSize = 96;
// The menu-bar panel's section is 100 points high.
constexpr int kMenuRingSize = 60;

// Used for the ring's unfilled part and the idle legend entry, so the two match.
QColor idleColor() {
    QColor color = KRColorExtension::lightGrayColor();
    color.setAlphaF(0.5);
    return color;
}

} // namespace

const bool KRCPUUsageView::nibRegistered_ = KRNibRegistry::shared().registerNib<KRCPUUsageView>(
    QStringLiteral("KRCPUUsageView"), &KRCPUUsageView::loadNib);

KRCPUUsageView::KRCPUUsageView(KRConstructionKey key) : KRView(key) {}

QWidget* KRCPUUsageView::loadNib(KRCPUUsageView& owner) {
    auto* root = new QWidget;
    const KRSectionBox::Parts parts = KRSectionBox::install(root);
    owner.sectionField_ = parts.titleField;
    owner.infoButton_ = new KRInfoButton(parts.box);
    parts.titleRow->addWidget(owner.infoButton_, 0, Qt::AlignVCenter);
    // With the owner as context, the connection ends when the owner or the button is deleted.
    connect(owner.infoButton_, &QAbstractButton::clicked, &owner,
            &KRCPUUsageView::infoButtonTapped);

    const bool menu = KRNibRegistry::shared().usesMenuVariants();
    if (menu) {
        parts.content->setContentsMargins(12, 8, 12, 8);
        parts.content->setSpacing(4);
    }
    auto* body = new QHBoxLayout;
    body->setSpacing(20);
    owner.usageChartView_ = new KRPieChartView(parts.box);
    const int ring = menu ? kMenuRingSize : kRingSize;
    // setupUI reads this width to tell the small ring from the large one, so the size must be
    // fixed before it runs.
    owner.usageChartView_->setFixedSize(ring, ring);
    body->addWidget(owner.usageChartView_, 0, Qt::AlignVCenter);
    auto* legend = new QVBoxLayout;
    legend->setSpacing(6);
    // Equal stretches above and below the entries keep them centred beside the ring.
    legend->addStretch(1);
    owner.systemView_ = new KRLegendEntryView(&KRColorExtension::systemRedColor, parts.box);
    owner.userView_ = new KRLegendEntryView(&KRColorExtension::systemBlueColor, parts.box);
    owner.idleView_ = new KRLegendEntryView(&idleColor, parts.box);
    for (KRLegendEntryView* entry :
         {owner.systemView_.data(), owner.userView_.data(), owner.idleView_.data()}) {
        legend->addWidget(entry);
    }
    legend->addStretch(1);
    body->addLayout(legend, 1);
    parts.content->addLayout(body, 1);
    return root;
}

void KRCPUUsageView::setupUI() {
    usageChartView_->setNonActiveSegmentColor(idleColor());
    // The menu ring is 60 wide, less than 96, and gets the thinner arc and smaller font; the full
    // ring is not less than 96 and gets the larger ones.
    const bool small = usageChartView_->width() < kRingSize;
    usageChartView_->setArcWidth(small ? 8 : 11);
    usageChartView_->setValueFont(KRUIMetrics::systemFont(small ? 13 : 15));
}

void KRCPUUsageView::localizeUI() {
    sectionField_->setText(KRLocalized::string(QStringLiteral("cpu-usage-section-field")));
    systemView_->titleField()->setText(
        KRLocalized::string(QStringLiteral("cpu-usage-system-field")));
    userView_->titleField()->setText(KRLocalized::string(QStringLiteral("cpu-usage-user-field")));
    idleView_->titleField()->setText(KRLocalized::string(QStringLiteral("cpu-usage-idle-field")));
    infoButton_->setToolTip(KRLocalized::string(QStringLiteral("cpu-usage-info-tooltip")));
}

QString KRCPUUsageView::percentText(double share) {
    // Rounds to whole percent and does not clamp, so 1.2 reads "120%". Shares are rounded one by
    // one and need not add up to 100: three of 0.333 read 33, 33 and 33.
    return QString::asprintf("%.0f%%", share * 100);
}

void KRCPUUsageView::updateUI() {
    // Clears the ring as well as the texts, so that an earlier reading does not stay on screen.
    if (!loadInfo_) {
        usageChartView_->setValue(std::nullopt);
        usageChartView_->setSegments({});
        for (KRLegendEntryView* entry : {systemView_.data(), userView_.data(), idleView_.data()}) {
            entry->valueField()->setText(QStringLiteral("--"));
        }
        return;
    }
    usageChartView_->setValue(loadInfo_->totalUsage);
    // Idle gets no segment of its own; it is the part left in the non-active colour set in
    // setupUI.
    usageChartView_->setSegments(
        {KRCircleSegment(loadInfo_->systemLoad, KRColorExtension::systemRedColor()),
         KRCircleSegment(loadInfo_->userLoad, KRColorExtension::systemBlueColor())});
    systemView_->valueField()->setText(percentText(loadInfo_->systemLoad));
    userView_->valueField()->setText(percentText(loadInfo_->userLoad));
    idleView_->valueField()->setText(percentText(loadInfo_->idleLoad));
}

void KRCPUUsageView::infoButtonTapped() {
    // Reuses the tooltip that localizeUI set, so hovering and clicking give the same text.
    KRHelpManager::showContextHelp(infoButton_->toolTip(), infoButton_, QCursor::pos());
}
