/*
 * Builds the dashboard's header cell from a nib function and fills it from stored values. The
 * setters only store, so a caller sets host name and model first and then calls updateUI to show
 * them. The labels belong to the root widget that loadNib returns, and the cell watches them
 * through QPointer.
 */
#include "app/screens/KRDashboardHeaderCellView.h"

#include "app/screens/KRScreenText.h"
#include "core/data/KRColorExtension.h"
#include "platform/ui/KRImage.h"
#include "platform/ui/KRNibRegistry.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

const bool KRDashboardHeaderCellView::nibRegistered_ =
    KRNibRegistry::shared().registerNib<KRDashboardHeaderCellView>(
        QStringLiteral("KRDashboardHeaderCellView"), &KRDashboardHeaderCellView::loadNib);

KRDashboardHeaderCellView::KRDashboardHeaderCellView(KRConstructionKey key)
    : KRTableCellView(key) {}

QWidget* KRDashboardHeaderCellView::loadNib(KRDashboardHeaderCellView& owner) {
    auto* root = new QWidget;
    auto* row = new QHBoxLayout(root);
    row->setContentsMargins(16, 16, 16, 16);
    row->setSpacing(20);
    owner.iconImageView_ = new QLabel(root);
    owner.iconImageView_->setFixedSize(kIconSize, kIconSize);
    owner.iconImageView_->setAlignment(Qt::AlignCenter);
    row->addWidget(owner.iconImageView_);
    auto* names = new QVBoxLayout;
    names->setSpacing(4);
    // This stretch and the one after the labels share the spare height, which centres the two
    // names beside the icon.
    names->addStretch(1);
    owner.nameTextField_ = KRScreenText::label(root, 24, QFont::DemiBold);
    owner.infoTextField_ = KRScreenText::label(root, 15);
    names->addWidget(owner.nameTextField_);
    names->addWidget(owner.infoTextField_);
    names->addStretch(1);
    row->addLayout(names, 1);
    return root;
}

void KRDashboardHeaderCellView::updateUI() {
    // With no model the empty pixmap clears the label, so an old image cannot stay behind; the
    // null name below likewise becomes the missing text.
    iconImageView_->setPixmap(
        modelInfo_ ? KRImage::named(modelInfo_->familyIcon(), devicePixelRatioF()) : QPixmap());
    nameTextField_->setText(KRScreenText::orMissing(hostName_));
    infoTextField_->setText(KRScreenText::orMissing(modelInfo_ ? modelInfo_->name : QString()));
    KRScreenText::setTextColor(infoTextField_, KRColorExtension::secondaryLabelColor());
}
