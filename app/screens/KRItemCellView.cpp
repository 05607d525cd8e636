/*
 * Builds a dashboard row through the nib registry and fills it from stored values. The setters
 * only store what they are given, so the labels change when updateUI is called, which reads the
 * icon, texts and mode together.
 */
#include "app/screens/KRItemCellView.h"

#include "app/screens/KRScreenText.h"
#include "core/data/KRColorExtension.h"
#include "platform/ui/KRNibRegistry.h"
#include "platform/ui/KRUIMetrics.h"

#include <QtWidgets/QHBoxLayout>

namespace {

constexpr int kIconSize = 16;
// The titles line up in a column of their own.
constexpr int kTitleWidth = 220;

} // namespace

// Static initialisation registers the loader under the same name by which the constructor installs
// it.
const bool KRItemCellView::nibRegistered_ = KRNibRegistry::shared().registerNib<KRItemCellView>(
    KRItemCellView::cellNib(), &KRItemCellView::loadNib);

KRItemCellView::KRItemCellView(QWidget* parent) : QWidget(parent) {
    KRNibRegistry::shared().installNibForClass(cellNib(), *this);
}

// The labels are children of the returned root; the owner keeps only guarded pointers, which turn
// null when the widgets are destroyed.
QWidget* KRItemCellView::loadNib(KRItemCellView& owner) {
    auto* root = new QWidget;
    auto* row = new QHBoxLayout(root);
    row->setContentsMargins(16, 0, 16, 0);
    row->setSpacing(8);
    owner.iconImageView_ = new QLabel(root);
    owner.iconImageView_->setFixedSize(kIconSize, kIconSize);
    owner.titleField_ = KRScreenText::label(root, 13);
    owner.titleField_->setFixedWidth(kTitleWidth);
    owner.valueField_ = KRScreenText::label(root, 13);
    owner.valueField_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    row->addWidget(owner.iconImageView_);
    row->addWidget(owner.titleField_);
    // The value takes all the width left over by the icon and the fixed title column.
    row->addWidget(owner.valueField_, 1);
    return root;
}

void KRItemCellView::updateUI() {
    iconImageView_->setPixmap(icon_);
    // A hidden icon also gives up its place in the layout, so the title moves left by 24: 16 for
    // the icon and 8 for the spacing.
    iconImageView_->setVisible(!icon_.isNull());
    titleField_->setText(KRScreenText::orMissing(title_));
    valueField_->setText(KRScreenText::orMissing(value_));
    const bool regular = cellMode_ == 1;
    titleField_->setFont(KRUIMetrics::systemFont(13, regular ? QFont::Normal : QFont::Light));
    KRScreenText::setTextColor(valueField_, regular ? KRColorExtension::secondaryLabelColor()
                                                    : KRColorExtension::controlTextColor());
}
