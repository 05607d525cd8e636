/*
 * Builds a titled section whose single value label sits in the title row. loadNib fills the two
 * label pointers that localizeUI and updateUI write through, so it has to run before them.
 */
#include "app/screens/KRCPUUptimeView.h"

#include "app/screens/KRScreenText.h"
#include "app/screens/KRSectionBox.h"
#include "app/shell/KRShadowBox.h"
#include "core/data/KRLocalized.h"
#include "platform/ui/KRNibRegistry.h"

#include <QtWidgets/QVBoxLayout>

const bool KRCPUUptimeView::nibRegistered_ = KRNibRegistry::shared().registerNib<KRCPUUptimeView>(
    QStringLiteral("KRCPUUptimeView"), &KRCPUUptimeView::loadNib);

KRCPUUptimeView::KRCPUUptimeView(KRConstructionKey key) : KRView(key) {}

QWidget* KRCPUUptimeView::loadNib(KRCPUUptimeView& owner) {
    auto* root = new QWidget;
    const KRSectionBox::Parts parts = KRSectionBox::install(root);
    // One row, low enough for the 53-point drop-down section.
    parts.content->setContentsMargins(12, 8, 12, 8);
    owner.sectionField_ = parts.titleField;
    owner.uptimeValueField_ =
        KRScreenText::label(parts.box, 13, QFont::Normal, Qt::AlignRight | Qt::AlignVCenter);
    // Sharing the title's row keeps the section to one line.
    parts.titleRow->addWidget(owner.uptimeValueField_);
    return root;
}

void KRCPUUptimeView::localizeUI() {
    // The capitals are made after the lookup, so the localized string need not be written in them.
    sectionField_->setText(
        KRLocalized::string(QStringLiteral("cpu-uptime-section-field")).toUpper());
}

void KRCPUUptimeView::updateUI() {
    uptimeValueField_->setText(KRScreenText::orMissing(uptimeValue_));
}
