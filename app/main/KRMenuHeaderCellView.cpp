/*
 * Shows the machine's icon above its host name, shortening the name to the room there is. updateUI
 * reads the device and stores the full name; layoutName derives the visible text from it, and runs
 * again on each resize.
 */
#include "app/main/KRMenuHeaderCellView.h"

#include "app/main/KRMenuCellView.h"
#include "core/sensing/KRSystemDevice.h"
#include "platform/ui/KRImage.h"
#include "platform/ui/KRNibRegistry.h"
#include "platform/ui/KRUIMetrics.h"

#include <QtGui/QResizeEvent>
#include <QtWidgets/QVBoxLayout>

const bool KRMenuHeaderCellView::nibRegistered_ =
    KRNibRegistry::shared().registerNib<KRMenuHeaderCellView>(
        QStringLiteral("KRMenuHeaderCellView"), &KRMenuHeaderCellView::loadNib);

KRMenuHeaderCellView::KRMenuHeaderCellView(KRConstructionKey key) : KRTableCellView(key) {}

QWidget* KRMenuHeaderCellView::loadNib(KRMenuHeaderCellView& owner) {
    auto* root = new QWidget;
    auto* layout = new QVBoxLayout(root);
    // Inside the header's selection, which leaves 2 above and 10 below.
    layout->setContentsMargins(16, 20, 16, 18);
    layout->setSpacing(10);
    owner.iconImageView_ = new QLabel(root);
    owner.iconImageView_->setFixedSize(kIconSize, kIconSize);
    owner.iconImageView_->setAlignment(Qt::AlignCenter);
    owner.nameTextField_ = new QLabel(root);
    owner.nameTextField_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    owner.nameTextField_->setFont(KRUIMetrics::systemFont(13, QFont::DemiBold));
    // Without this the name's own width would hold the cell wide, and the label could not shrink
    // to the shortened text.
    owner.nameTextField_->setMinimumWidth(1);
    layout->addWidget(owner.iconImageView_, 0, Qt::AlignHCenter);
    layout->addWidget(owner.nameTextField_);
    layout->addStretch(1);
    return root;
}

void KRMenuHeaderCellView::updateUI() {
    KRSystemDevice& device = KRSystemDevice::device();
    // Scaled but not tinted, unlike the item icons, so the picture keeps its own colours.
    iconImageView_->setPixmap(
        KRMenuCellView::fitted(KRImage::named(device.modelInfo()->familyIcon()), kIconSize));
    // The full name is kept apart from the label, whose text may be shortened; the tooltip shows
    // it whole.
    name_ = device.hostName().isEmpty() ? QStringLiteral("--") : device.hostName();
    KRMenuCellView::setTextColor(*nameTextField_, KRMenuCellView::textColor());
    nameTextField_->setToolTip(name_);
    layoutName();
}

void KRMenuHeaderCellView::layoutName() {
    const QMargins margins =
        contentView() ? contentView()->layout()->contentsMargins() : QMargins();
    // A cell 220 wide with side margins of 16 leaves 188 for the name. The minimum of 1 keeps the
    // width positive in a cell narrower than its margins.
    const int available = qMax(1, width() - margins.left() - margins.right());
    // Starts from name_ and not from the label's text, so a wider cell brings back letters cut
    // earlier. Eliding in the middle keeps both ends of the name.
    nameTextField_->setText(
        nameTextField_->fontMetrics().elidedText(name_, Qt::ElideMiddle, available));
}

void KRMenuHeaderCellView::resizeEvent(QResizeEvent* event) {
    KRTableCellView::resizeEvent(event);
    layoutName();
}
