/*
 * Draws one menu bar item as a rounded blue cell with a plus or minus button. loadNib puts all the
 * parts in one row, and updateUI shows the one that suits the item's type: a label view, an icon
 * or a title. updateUI also sets the gradient's colours, while setupUI and resizeEvent set its
 * frame and paintEvent draws it. A click on the button only passes the item to the delegate.
 */
#include "app/main/KRMenuItemSettingCell.h"

#include "core/data/KRColorExtension.h"
#include "core/data/KRThemeManager.h"
#include "platform/ui/KRNibRegistry.h"
#include "platform/ui/KRSymbolImage.h"
#include "platform/ui/KRUIMetrics.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>

#include <cmath>

namespace {

constexpr double kLabelWidth = 37;
constexpr double kIconWidth = 45;
constexpr double kIconSize = 15;
constexpr double kButtonSize = 15;

// cellSizeWithItem measures this text and updateUI shows it, so an untitled item gets a width that
// fits its dashes.
QString titleOf(const KRMenuItem& item) {
    return item.title().isEmpty() ? QStringLiteral("--") : item.title();
}

// The item's image as white marks, as the menu bar's dark content shows it on the blue.
QPixmap whiteIcon(const QImage& image, qreal devicePixelRatio) {
    if (image.isNull()) {
        return {};
    }
    // Sized in device pixels and rounded up: 15 gives 30 at ratio 2, and 19 (from 18.75) at 1.25.
    // The aspect ratio is kept, so a 60 by 30 image becomes 30 by 15 at ratio 2.
    const int side = int(std::ceil(kIconSize * devicePixelRatio));
    QImage tinted = image.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                        .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&tinted);
    // SourceIn keeps the alpha already in the image and takes the colour from the fill:
    // transparent pixels stay transparent and a half-opaque edge becomes half-opaque white. It
    // needs an image with alpha, hence the conversion above.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(tinted.rect(), Qt::white);
    painter.end();
    QPixmap pixmap = QPixmap::fromImage(tinted);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    return pixmap;
}

} // namespace

const bool KRMenuItemSettingCell::nibRegistered_ =
    KRNibRegistry::shared().registerNib<KRMenuItemSettingCell>(
        QStringLiteral("KRMenuItemSettingCell"), &KRMenuItemSettingCell::loadNib);

KRMenuItemSettingCell::KRMenuItemSettingCell(KRConstructionKey key) : KRCollectionViewItem(key) {}

QWidget* KRMenuItemSettingCell::loadNib(KRMenuItemSettingCell& owner) {
    auto* root = new QWidget;
    auto* row = new QHBoxLayout(root);
    // 10 before the content in all, 2 of them between the content and the button.
    row->setContentsMargins(8, 0, 5, 0);
    row->setSpacing(0);
    owner.labelView_ = KRTwoPhase::makeChild<KRMenuItemLabelView>(root, KRMenuItem());
    owner.labelView_->setFixedWidth(int(KRMenuItemLabelView::width));
    owner.labelView_->setTextColor(Qt::white);
    owner.iconImageView_ = new QLabel(root);
    owner.iconImageView_->setFixedSize(int(kIconSize), int(kIconSize));
    owner.iconImageView_->setAlignment(Qt::AlignCenter);
    owner.titleTextField_ = new QLabel(root);
    owner.titleTextField_->setFont(KRUIMetrics::systemFont(13));
    owner.rightButton_ = new QToolButton(root);
    owner.rightButton_->setAutoRaise(true);
    owner.rightButton_->setFixedSize(int(kButtonSize), int(kButtonSize));
    owner.rightButton_->setIconSize(QSize(int(kButtonSize) - 2, int(kButtonSize) - 2));
    owner.rightButton_->setStyleSheet(QStringLiteral("QToolButton { border: none; }"));
    // A box layout gives hidden widgets no room, so all three can share the row and the visible
    // one sits at its left end.
    for (QWidget* content : {static_cast<QWidget*>(owner.labelView_.data()),
                             static_cast<QWidget*>(owner.iconImageView_.data()),
                             static_cast<QWidget*>(owner.titleTextField_.data())}) {
        row->addWidget(content, 0, Qt::AlignLeft | Qt::AlignVCenter);
    }
    row->addStretch(1);
    row->addSpacing(2);
    row->addWidget(owner.rightButton_, 0, Qt::AlignVCenter);
    connect(owner.rightButton_, &QToolButton::clicked, &owner,
            &KRMenuItemSettingCell::rightButtonTapped);
    return root;
}

QSizeF KRMenuItemSettingCell::cellSizeWithItem(const KRMenuItem& item) {
    switch (item.type()) {
    case KRMenuItemTypeLabel:
        return QSizeF(kLabelWidth, kHeight);
    case KRMenuItemTypeIcon:
        return QSizeF(kIconWidth, kHeight);
    default:
        break;
    }
    // The font has to match the one loadNib gives the title, or the width no longer fits the text.
    // The rectangle is wide enough not to limit it; a measured 52.3 is rounded up to 53 before
    // kChrome is added.
    const QFontMetricsF metrics(KRUIMetrics::systemFont(13));
    const QRectF bounds =
        metrics.boundingRect(QRectF(0, 0, 1e6, 17), Qt::TextSingleLine, titleOf(item));
    return QSizeF(std::ceil(bounds.width()) + kChrome, kHeight);
}

void KRMenuItemSettingCell::setupUI() {
    gradient_.setCornerRadius(3);
    gradient_.setFrame(QRectF(rect()));
}

void KRMenuItemSettingCell::setItem(const KRMenuItem& item) {
    item_ = item;
    updateUI();
}

void KRMenuItemSettingCell::updateUI() {
    const unsigned type = item_.type();
    if (labelView_) {
        labelView_->setMenuItem(item_);
        labelView_->setVisible(type == KRMenuItemTypeLabel);
        labelView_->update();
    }
    if (iconImageView_) {
        iconImageView_->setVisible(type == KRMenuItemTypeIcon);
        // The empty pixmap for other types keeps an earlier item's image from staying in the
        // label.
        iconImageView_->setPixmap(
            type == KRMenuItemTypeIcon ? whiteIcon(item_.image(), devicePixelRatioF()) : QPixmap());
    }
    if (titleTextField_) {
        titleTextField_->setVisible(type != KRMenuItemTypeLabel && type != KRMenuItemTypeIcon);
        titleTextField_->setText(titleOf(item_));
        QPalette colors = titleTextField_->palette();
        colors.setColor(QPalette::WindowText, Qt::white);
        titleTextField_->setPalette(colors);
    }
    // Opaque blues deep enough for the white content to read at 4.5:1 whatever the well under
    // them; the items not in the bar are lighter in the light pane and darker in the dark one.
    const QColor blue = KRColorExtension::appBlueColor();
    // darker(145) divides the colour's HSV value by 1.45, so 200 becomes about 138; a larger
    // factor gives a deeper blue. The factors for an active item do not depend on the appearance.
    if (isActive_) {
        gradient_.setColors(blue.darker(145), blue.darker(125));
    } else if (KRThemeManager::isDarkMode()) {
        gradient_.setColors(blue.darker(165), blue.darker(175));
    } else {
        gradient_.setColors(blue.darker(120), blue.darker(115));
    }
    if (rightButton_) {
        rightButton_->setIcon(KRSymbolImage::named(isActive_ ? QStringLiteral("minus.circle")
                                                             : QStringLiteral("plus.circle"),
                                                   kButtonSize - 2, Qt::white));
        rightButton_->setAccessibleDescription(QString());
    }
    update();
}

// The delegate is held weakly, so a click after it is gone does nothing. The call is the same for
// plus and minus and does not pass isActive_.
void KRMenuItemSettingCell::rightButtonTapped() {
    if (auto delegate = delegate_.lock()) {
        delegate->menuBarItemViewRightButtonTapped(item_);
    }
}

// Child widgets are painted after their parent, so the content and the button appear on top of the
// gradient.
void KRMenuItemSettingCell::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    gradient_.paint(painter);
}

// Without this the gradient would keep the bounds it was given in setupUI when the cell changes
// size.
void KRMenuItemSettingCell::resizeEvent(QResizeEvent* event) {
    KRCollectionViewItem::resizeEvent(event);
    gradient_.setFrame(QRectF(rect()));
}
