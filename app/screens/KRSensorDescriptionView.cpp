/*
 * Builds a titled box with one wrapping text label and fills it from the current sensor. The nib
 * loader creates the widgets and stores them in its owner; localizeUI and updateUI write to those
 * labels without a null check, so the nib has to be loaded before either runs.
 */
#include "app/screens/KRSensorDescriptionView.h"

#include "app/screens/KRSectionBox.h"
#include "core/data/KRLocalized.h"
#include "core/data/KRSensorEntity.h"
#include "platform/ui/KRNibRegistry.h"
#include "platform/ui/KRUIMetrics.h"

#include <QtWidgets/QVBoxLayout>

const bool KRSensorDescriptionView::nibRegistered_ =
    KRNibRegistry::shared().registerNib<KRSensorDescriptionView>(
        QStringLiteral("KRSensorDescriptionView"), &KRSensorDescriptionView::loadNib);

KRSensorDescriptionView::KRSensorDescriptionView(KRConstructionKey key) : KRView(key) {}

QWidget* KRSensorDescriptionView::loadNib(KRSensorDescriptionView& owner) {
    auto* root = new QWidget;
    const KRSectionBox::Parts parts = KRSectionBox::install(root);
    owner.descriptionBox_ = parts.box;
    owner.descriptionSectionField_ = parts.titleField;
    owner.descriptionValueTextField_ = new QLabel(parts.box);
    owner.descriptionValueTextField_->setFont(KRUIMetrics::systemFont(12));
    owner.descriptionValueTextField_->setWordWrap(true);
    owner.descriptionValueTextField_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Without a fixed format a label guesses, and a description that looks like markup would be
    // drawn as rich text.
    owner.descriptionValueTextField_->setTextFormat(Qt::PlainText);
    parts.content->addWidget(owner.descriptionValueTextField_, 1);
    return root;
}

void KRSensorDescriptionView::localizeUI() {
    descriptionSectionField_->setText(
        KRLocalized::string(QStringLiteral("detail-screen-description-section-field")));
}

void KRSensorDescriptionView::updateUI() {
    const QString text = sensor_ ? sensor_->sensorDescription() : QString();
    // A missing sensor gives a null string, which also counts as empty, so one test covers both
    // cases.
    descriptionValueTextField_->setText(text.isEmpty() ? QStringLiteral("--") : text);
}
