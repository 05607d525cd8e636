/*
 * Draws one process as a row of icon, name and value. The setters only store what they are given;
 * updateUI copies it to the labels that the nib loader made.
 */
#include "app/screens/KRCPUProcessCell.h"

#include "app/screens/KRScreenText.h"
#include "core/data/KRColorExtension.h"
#include "platform/ui/KRNibRegistry.h"

#include <QtWidgets/QHBoxLayout>

const bool KRCPUProcessCell::nibRegistered_ = KRNibRegistry::shared().registerNib<KRCPUProcessCell>(
    QStringLiteral("KRCPUProcessCell"), &KRCPUProcessCell::loadNib);

KRCPUProcessCell::KRCPUProcessCell(KRConstructionKey key) : KRTableCellView(key) {}

QWidget* KRCPUProcessCell::loadNib(KRCPUProcessCell& owner) {
    auto* root = new QWidget;
    auto* row = new QHBoxLayout(root);
    row->setContentsMargins(12, 0, 12, 0);
    row->setSpacing(8);
    owner.iconImageView_ = new QLabel(root);
    owner.iconImageView_->setFixedSize(kIconSize, kIconSize);
    owner.titleField_ = KRScreenText::label(root, 13);
    // A long name gives way to the value.
    owner.titleField_->setMinimumWidth(0);
    // Ignored drops the name's own width from the layout's reckoning, and the stretch of 1 below
    // gives it whatever the icon and value leave.
    owner.titleField_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    owner.valueField_ =
        KRScreenText::label(root, 13, QFont::Normal, Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(owner.iconImageView_);
    row->addWidget(owner.titleField_, 1);
    row->addWidget(owner.valueField_);
    return root;
}

void KRCPUProcessCell::updateUI() {
    // The pixmap is asked for at the screen's pixel ratio to stay sharp: at a ratio of 2, the
    // 16-point icon can use 32 pixels a side.
    iconImageView_->setPixmap(icon_.isNull()
                                  ? QPixmap()
                                  : icon_.pixmap(QSize(kIconSize, kIconSize), devicePixelRatioF()));
    // A hidden label takes no room in the row, so the name moves to the left edge.
    iconImageView_->setVisible(!icon_.isNull());
    titleField_->setText(KRScreenText::orMissing(title_));
    valueField_->setText(KRScreenText::orMissing(value_));
    KRScreenText::setTextColor(valueField_, KRColorExtension::controlTextColor());
}
