/*
 * Lays out a titled section with three rows of load averages and fills it on request. The nib
 * loader creates the labels and stores them in the owner, so it must run before the texts or
 * values are set. Titles come from localizeUI and numbers from updateUI, so either can be
 * refreshed without touching the other.
 */
#include "app/screens/KRCPUAverageView.h"

#include "app/screens/KRScreenText.h"
#include "app/screens/KRSectionBox.h"
#include "app/shell/KRShadowBox.h"
#include "core/data/KRLocalized.h"
#include "platform/ui/KRNibRegistry.h"

#include <QtWidgets/QGridLayout>
#include <QtWidgets/QVBoxLayout>

const bool KRCPUAverageView::nibRegistered_ = KRNibRegistry::shared().registerNib<KRCPUAverageView>(
    QStringLiteral("KRCPUAverageView"), &KRCPUAverageView::loadNib);

KRCPUAverageView::KRCPUAverageView(KRConstructionKey key) : KRView(key) {}

QWidget* KRCPUAverageView::loadNib(KRCPUAverageView& owner) {
    auto* root = new QWidget;
    const KRSectionBox::Parts parts = KRSectionBox::install(root);
    // Compact enough for the 94-point drop-down section.
    parts.content->setContentsMargins(12, 8, 12, 8);
    parts.content->setSpacing(6);
    owner.sectionField_ = parts.titleField;
    auto* rows = new QGridLayout;
    rows->setHorizontalSpacing(8);
    rows->setVerticalSpacing(2);
    // The table holds the addresses of the owner's members, so the loop's assignments fill those
    // members directly. Each row pairs a title with its value.
    QPointer<QLabel>* fields[3][2] = {
        {&owner.oneMinTitleField_, &owner.oneMinValueField_},
        {&owner.fiveMinsTitleField_, &owner.fiveMinsValueField_},
        {&owner.fifteenMinsTitleField_, &owner.fifteenMinsValueField_},
    };
    for (int row = 0; row < 3; ++row) {
        *fields[row][0] = KRScreenText::label(parts.box, 13);
        *fields[row][1] =
            KRScreenText::label(parts.box, 13, QFont::DemiBold, Qt::AlignRight | Qt::AlignVCenter);
        // Stands in until updateUI first gets a full list.
        fields[row][1]->data()->setText(QStringLiteral("--"));
        rows->addWidget(*fields[row][0], row, 0);
        rows->addWidget(*fields[row][1], row, 1);
    }
    // The title column takes the spare width, which keeps the values at the right edge.
    rows->setColumnStretch(0, 1);
    parts.content->addLayout(rows);
    // Spare height goes below the rows instead of spreading them apart.
    parts.content->addStretch(1);
    return root;
}

void KRCPUAverageView::localizeUI() {
    sectionField_->setText(KRLocalized::string(QStringLiteral("cpu-average-section-field")));
    oneMinTitleField_->setText(KRLocalized::string(QStringLiteral("cpu-average-one-minute-field")));
    fiveMinsTitleField_->setText(
        KRLocalized::string(QStringLiteral("cpu-average-five-minutes-field")));
    fifteenMinsTitleField_->setText(
        KRLocalized::string(QStringLiteral("cpu-average-fifteen-minutes-field")));
}

void KRCPUAverageView::updateUI() {
    // The check also guards the fixed indexes below, as the list is empty until values are set.
    if (loadValues_.size() != 3) {
        return;
    }
    // A load of 0.5 reads "0.50" and 1.256 reads "1.26".
    oneMinValueField_->setText(QString::asprintf("%.2f", loadValues_[0]));
    fiveMinsValueField_->setText(QString::asprintf("%.2f", loadValues_[1]));
    fifteenMinsValueField_->setText(QString::asprintf("%.2f", loadValues_[2]));
}
