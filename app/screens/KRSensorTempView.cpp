/*
 * Fills a tile with a sensor's name, value and status over a background image chosen by the
 * status. There is no layout object: frames computes the rectangles for a given size, in a regular
 * form or, below kRegularHeight, a low strip, and layoutUI applies them. updateUI ends with
 * layoutUI because showing or hiding the info button changes the room left for the status text.
 */
#include "app/screens/KRSensorTempView.h"

#include "app/shell/KRShadowEffect.h"
#include "core/data/KRColorExtension.h"
#include "core/data/KRSensorEntity.h"
#include "core/data/KRSensorFormatter.h"
#include "platform/ui/KRHelpManager.h"
#include "platform/ui/KRImage.h"
#include "platform/ui/KRImageView.h"
#include "platform/ui/KRNibRegistry.h"
#include "platform/ui/KRUIMetrics.h"

#include <QtGui/QCursor>
#include <QtGui/QPainter>

#include <algorithm>

namespace {

constexpr int kMargin = 16;
constexpr int kInfoButtonSize = 20;
constexpr double kCornerRadius = 8;
// Room for a value such as "104.5°F" in the strip's type.
constexpr int kStripValueWidth = 100;

QString orMissing(const QString& text) {
    // Only null counts as missing; an empty text is shown as it is.
    return text.isNull() ? QStringLiteral("--") : text;
}

QLabel* tileLabel(QWidget* parent, double points, QFont::Weight weight) {
    auto* label = new QLabel(parent);
    label->setFont(KRUIMetrics::systemFont(points, weight));
    // Keeps a text containing markup characters from being read as rich text.
    label->setTextFormat(Qt::PlainText);
    QPalette white;
    white.setColor(QPalette::WindowText, Qt::white);
    label->setPalette(white);
    return label;
}

// A white "i" in a ring, drawn for the density of the screen.
QIcon infoIcon() {
    // The pixmap has 40 x 40 pixels, but with a ratio of 2 the drawing below works in coordinates
    // from 0 to 20.
    QPixmap pixmap(QSize(kInfoButtonSize, kInfoButtonSize) * 2);
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::white, 1.5));
    // The inset of 2 leaves room for the pen: half of its 1.5 width reaches out to 1.25, still
    // inside the pixmap.
    painter.drawEllipse(QRectF(2, 2, kInfoButtonSize - 4, kInfoButtonSize - 4));
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawEllipse(QPointF(kInfoButtonSize / 2.0, 6.5), 1.2, 1.2);
    painter.drawRoundedRect(QRectF(kInfoButtonSize / 2.0 - 1, 9, 2, 6), 1, 1);
    // Painting has to finish before the pixmap is handed to the icon.
    painter.end();
    return QIcon(pixmap);
}

} // namespace

const bool KRSensorTempView::nibRegistered_ = KRNibRegistry::shared().registerNib<KRSensorTempView>(
    QStringLiteral("KRSensorTempView"), &KRSensorTempView::loadNib);

KRSensorTempView::KRSensorTempView(KRConstructionKey key) : KRView(key) {}

QWidget* KRSensorTempView::loadNib(KRSensorTempView& owner) {
    auto* root = new QWidget;
    // Made first so that it lies beneath the labels and the button, as siblings stack in the order
    // they are created.
    owner.cpuTempBgImageView_ = new KRImageView(root);
    owner.cpuTempBgImageView_->setCornerRadius(kCornerRadius);
    owner.cpuTempTitleField_ = tileLabel(root, 13, QFont::DemiBold);
    owner.cpuTempValueField_ = tileLabel(root, 34, QFont::Bold);
    owner.shortDescriptionField_ = tileLabel(root, 12, QFont::Normal);
    owner.infoButton_ = new QToolButton(root);
    owner.infoButton_->setAutoRaise(true);
    owner.infoButton_->setIcon(infoIcon());
    owner.infoButton_->setIconSize(QSize(kInfoButtonSize, kInfoButtonSize));
    owner.infoButton_->setCursor(Qt::PointingHandCursor);
    connect(owner.infoButton_, &QToolButton::clicked, &owner, &KRSensorTempView::infoButtonTapped);
    return root;
}

void KRSensorTempView::setupUI() {
    auto* shadow = new KRShadowEffect(this);
    shadow->setColor(KRColorExtension::darkGrayColor());
    shadow->setBlurRadius(0.55);
    shadow->setOffset(KRUIMetrics::flippedOffset(QPointF(0, -0.15)));
    setGraphicsEffect(shadow);
    // Makes the regular form the default; an owner that wants the strip has to lower this minimum.
    setMinimumHeight(kRegularHeight);
}

KRSensorTempView::Frames KRSensorTempView::frames(const QSize& size, bool hasExplanation) {
    const int width = size.width() - 2 * kMargin;
    const int bottom = size.height() - 12;
    Frames frames;
    if (size.height() < kRegularHeight) {
        // The value takes the start of the lower line, the status what is left of it.
        const int valueTop = size.height() - 8 - 32;
        // Half the width caps the value in narrow strips: at 180 wide the inner width is 148 and
        // the value gets 74, while at 300 wide it gets the full 100.
        const int valueWidth = std::min(width / 2, kStripValueWidth);
        frames.title = QRect(kMargin, 8, width, 16);
        frames.value = QRect(kMargin, valueTop, valueWidth, 32);
        // In a strip of 300 x 64 the value starts at (16, 24) and the status at (116, 31). The
        // offsets 7 and 6 centre the 18-pixel status and the 20-pixel button on the 32-pixel value
        // line.
        frames.shortDescription = QRect(
            kMargin + valueWidth, valueTop + 7,
            size.width() - kMargin - valueWidth - shortDescriptionTrailing(hasExplanation), 18);
        frames.infoButton = QRect(size.width() - 10 - kInfoButtonSize, valueTop + 6,
                                  kInfoButtonSize, kInfoButtonSize);
        return frames;
    }
    frames.title = QRect(kMargin, 12, width, 18);
    frames.value = QRect(kMargin, 32, width, 44);
    frames.shortDescription =
        QRect(kMargin, bottom - 18,
              size.width() - kMargin - shortDescriptionTrailing(hasExplanation), 18);
    // One pixel higher than the status line and two taller, so both share a centre: with a height
    // of 120 the status runs from 90 to 108 and the button from 89 to 109.
    frames.infoButton =
        QRect(size.width() - 10 - kInfoButtonSize, bottom - 19, kInfoButtonSize, kInfoButtonSize);
    return frames;
}

void KRSensorTempView::layoutUI() {
    // The nib's root fills the view edge to edge.
    cpuTempBgImageView_->setGeometry(rect());
    const bool strip = height() < kRegularHeight;
    // Fonts and alignment are touched only when the form changes. The sizes set in loadNib, 13 and
    // 34, are those of the regular form.
    if (strip != strip_) {
        strip_ = strip;
        cpuTempTitleField_->setFont(KRUIMetrics::systemFont(strip ? 12 : 13, QFont::DemiBold));
        cpuTempValueField_->setFont(KRUIMetrics::systemFont(strip ? 24 : 34, QFont::Bold));
        shortDescriptionField_->setAlignment(strip ? Qt::AlignRight | Qt::AlignVCenter
                                                   : Qt::AlignLeft | Qt::AlignVCenter);
    }
    // isHidden tells whether the button itself was hidden. isVisible would also be false while the
    // tile is not on screen, and the status text would then be laid out over the button's place.
    const Frames f = frames(size(), !infoButton_->isHidden());
    cpuTempTitleField_->setGeometry(f.title);
    cpuTempValueField_->setGeometry(f.value);
    shortDescriptionField_->setGeometry(f.shortDescription);
    infoButton_->setGeometry(f.infoButton);
}

QString KRSensorTempView::backgroundImageNameForStatus(int status) {
    switch (status) {
    case 1:
    case 4:
    case 5:
        return QStringLiteral("ico_normal");
    case 2:
    case 6:
        return QStringLiteral("ico_high");
    case 8:
    case 9:
        return QStringLiteral("ico_ok");
    // Takes every status not listed, among them 3, 7 and the read errors from 10 on.
    default:
        return QStringLiteral("ico_max");
    }
}

void KRSensorTempView::updateUI() {
    // Without a sensor the tile keeps what it showed last.
    if (!sensor_) {
        return;
    }
    const KRSensorEntity& sensor = *sensor_;
    cpuTempTitleField_->setText(orMissing(sensor.fullName()));
    cpuTempValueField_->setText(orMissing(KRSensorFormatter::tidyStringValueFromSensor(sensor)));
    shortDescriptionField_->setText(orMissing(KRSensorFormatter::statusDisplayFromSensor(sensor)));
    const QString explanation = KRSensorFormatter::statusExplanationFromSensor(sensor);
    infoButton_->setHidden(explanation.isEmpty());
    // The tooltip also stores the explanation for infoButtonTapped, so hovering and clicking give
    // the same text.
    infoButton_->setToolTip(explanation);
    cpuTempBgImageView_->setImage(
        KRImage::named(backgroundImageNameForStatus(sensor.statusEnum()), devicePixelRatioF()));
    layoutUI();
}

void KRSensorTempView::infoButtonTapped() {
    KRHelpManager::showContextHelp(infoButton_->toolTip(), infoButton_, QCursor::pos());
}
