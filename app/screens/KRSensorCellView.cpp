/*
 * Shows one sensor as a table row with an icon, a title, a value and a level bar. The nib loader
 * registered here builds either the table layout or the one-line menu layout, and both fill the
 * same four widget fields, so the remaining methods work on either. setupUI gives the bar its
 * colours, and updateUI then fills the row from the current sensor. The full title is kept apart
 * from the label's text, because the menu layout cuts it to the label's width and has to cut it
 * again after each resize.
 */
#include "app/screens/KRSensorCellView.h"

#include "core/data/KRColorExtension.h"
#include "core/data/KRSensorDataStore.h"
#include "core/data/KRSensorEntity.h"
#include "core/data/KRSensorFormatter.h"
#include "core/data/KRValueConverter.h"
#include "platform/ui/KRImage.h"
#include "platform/ui/KRLevelIndicator.h"
#include "platform/ui/KRNibRegistry.h"
#include "platform/ui/KRUIMetrics.h"

#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>

namespace {

// Compared with KRSensorEntity::categoryType(), so these numbers have to stay equal to the ones
// the entities carry.
constexpr qint16 kTemperature = 0;
constexpr qint16 kFan = 1;
constexpr qint16 kVoltage = 2;
constexpr qint16 kCurrent = 3;
// The processor proximity sensors warn earlier than the other temperatures.
constexpr double kProximityWarning = 70;
constexpr double kTemperatureWarning = 90;
constexpr double kTemperatureCritical = 100;
// Shares of the span between a fan's lowest and highest speed, not of the highest speed itself.
constexpr double kFanWarningShare = 0.75;
constexpr double kFanCriticalShare = 0.9;
constexpr int kIconSize = 20;
// The menu-bar row is one line of text high.
constexpr int kMenuIconSize = 14;
constexpr int kMenuIndicatorWidth = 24;

// Replaces only a null text; an empty one stays empty, unlike in KRScreenText::orMissing.
QString orMissing(const QString& text) {
    return text.isNull() ? QStringLiteral("--") : text;
}

} // namespace

// The flag exists for its initializer, which registers the loader during static initialization,
// before a cell is asked for.
const bool KRSensorCellView::nibRegistered_ = KRNibRegistry::shared().registerNib<KRSensorCellView>(
    QStringLiteral("KRSensorCellView"), &KRSensorCellView::loadNib);

KRSensorCellView::KRSensorCellView(KRConstructionKey key) : KRTableCellView(key) {}

QWidget* KRSensorCellView::loadNib(KRSensorCellView& owner) {
    // The choice is made while the cell is built, and the cell keeps that layout from then on.
    if (KRNibRegistry::shared().usesMenuVariants()) {
        return loadMenuNib(owner);
    }
    auto* root = new QWidget;
    auto* grid = new QGridLayout(root);
    grid->setContentsMargins(10, 5, 12, 5);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(4);
    owner.iconImageView_ = new QLabel(root);
    owner.iconImageView_->setFixedSize(kIconSize, kIconSize);
    owner.titleField_ = new QLabel(root);
    owner.titleField_->setFont(KRUIMetrics::systemFont(13));
    owner.titleField_->setTextFormat(Qt::PlainText);
    owner.valueField_ = new QLabel(root);
    owner.valueField_->setFont(KRUIMetrics::systemFont(13, QFont::DemiBold));
    owner.valueField_->setTextFormat(Qt::PlainText);
    owner.valueField_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    owner.indicator_ = new KRLevelIndicator(root);
    owner.indicator_->setFixedHeight(5);
    // The icon spans both rows and the bar runs under title and value together; the title's column
    // takes the spare width, which keeps the values at the right edge.
    grid->addWidget(owner.iconImageView_, 0, 0, 2, 1, Qt::AlignVCenter);
    grid->addWidget(owner.titleField_, 0, 1);
    grid->addWidget(owner.valueField_, 0, 2);
    grid->addWidget(owner.indicator_, 1, 1, 1, 2);
    grid->setColumnStretch(1, 1);
    return root;
}

QWidget* KRSensorCellView::loadMenuNib(KRSensorCellView& owner) {
    auto* root = new QWidget;
    auto* row = new QHBoxLayout(root);
    row->setContentsMargins(10, 0, 12, 0);
    row->setSpacing(6);
    owner.iconImageView_ = new QLabel(root);
    owner.iconImageView_->setFixedSize(kMenuIconSize, kMenuIconSize);
    // updateUI asks for the same image in both layouts, so the label shrinks it to the smaller
    // menu size.
    owner.iconImageView_->setScaledContents(true);
    owner.titleField_ = new QLabel(root);
    owner.titleField_->setFont(KRUIMetrics::systemFont(12, QFont::Light));
    owner.titleField_->setTextFormat(Qt::PlainText);
    owner.titleField_->setMinimumWidth(0);
    // The layout disregards the title's own width, so a long name cannot push the bar and the
    // value out of the row. The label just gets what is left, and elidesTitle_ makes showTitle cut
    // the text to fit.
    owner.titleField_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    owner.elidesTitle_ = true;
    owner.indicator_ = new KRLevelIndicator(root);
    owner.indicator_->setFixedSize(kMenuIndicatorWidth, 4);
    owner.valueField_ = new QLabel(root);
    owner.valueField_->setFont(KRUIMetrics::systemFont(12, QFont::DemiBold));
    owner.valueField_->setTextFormat(Qt::PlainText);
    owner.valueField_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(owner.iconImageView_, 0, Qt::AlignVCenter);
    row->addWidget(owner.titleField_, 1);
    row->addWidget(owner.indicator_, 0, Qt::AlignVCenter);
    row->addWidget(owner.valueField_);
    return root;
}

void KRSensorCellView::setupUI() {
    indicator_->setFillColor(KRColorExtension::appGreenColor());
    indicator_->setWarningFillColor(KRColorExtension::appOrangeColor());
    indicator_->setCriticalFillColor(KRColorExtension::appRedColor());
}

// Clears the marks of the previous sensor. updateUI returns early without a sensor, so they would
// otherwise stay on a reused row.
void KRSensorCellView::prepareForReuse() {
    indicator_->setWarningValue(KRLevelIndicator::kNoMark);
    indicator_->setCriticalValue(KRLevelIndicator::kNoMark);
}

QString KRSensorCellView::iconNameForGroup(int group) {
    switch (group) {
    case 1:
        return QStringLiteral("ico_cpu");
    case 2:
        return QStringLiteral("ico_gpu");
    case 3:
        return QStringLiteral("ico_ram");
    case 5:
        return QStringLiteral("ico_router");
    case 6:
        return QStringLiteral("ico_ssd");
    case 7:
        return QStringLiteral("ico_hdd");
    case 8:
        return QStringLiteral("ico_battery");
    case 9:
        return QStringLiteral("ico_power");
    case 10:
        return QStringLiteral("ico_monitor");
    case 11:
        return QStringLiteral("ico_fan2");
    // Numbers without a case of their own, such as 4, get the motherboard icon.
    default:
        return QStringLiteral("ico_motherboard");
    }
}

void KRSensorCellView::resizeEvent(QResizeEvent* event) {
    KRTableCellView::resizeEvent(event);
    // The label's width changes with the row, so the cut is made anew; it starts from title_,
    // which lets a wider row show more of the name again.
    showTitle();
}

void KRSensorCellView::showTitle() {
    if (!elidesTitle_) {
        titleField_->setText(title_);
        return;
    }
    const QString shown =
        titleField_->fontMetrics().elidedText(title_, Qt::ElideRight, titleField_->width());
    titleField_->setText(shown);
    // The tooltip offers the full name only while it is cut; the empty text removes one left from
    // a longer name or a narrower row.
    titleField_->setToolTip(shown == title_ ? QString() : title_);
}

// Gives a sample text, not a limit: the result sets a minimum width, so a longer value can still
// widen its field. Fans need two samples because their values read in rpm or in percent.
QString KRSensorCellView::widestValueText(qint16 categoryType) {
    double widest = 888.88;
    switch (categoryType) {
    case kTemperature:
        widest = 888;
        break;
    case kFan:
        widest = KRSensorDataStore::showsFanPercent() ? 1 : 8888;
        break;
    case kVoltage:
    case kCurrent:
        widest = 88.88;
        break;
    default:
        break;
    }
    return KRValueConverter::fullStringFromValue(widest, categoryType, true);
}

KRSensorCellView::Limits KRSensorCellView::levelLimits(const KRSensorEntity& sensor) {
    switch (sensor.categoryType()) {
    case kTemperature: {
        const double warning =
            sensor.isCPUProximitySensor() ? kProximityWarning : kTemperatureWarning;
        // The bar gets converted values in updateUI, so the thresholds pass through the converter
        // as well; unconverted ones would sit at the wrong place on another temperature scale.
        return {KRValueConverter::convertedTemp(warning),
                KRValueConverter::convertedTemp(kTemperatureCritical)};
    }
    case kFan: {
        const double lowest = sensor.convertedMinValue();
        const double span = sensor.convertedMaxValue() - lowest;
        // For a fan running from 1200 to 5200 rpm the span is 4000, so the warning mark lies at
        // 1200 + 3000 = 4200 and the critical one at 1200 + 3600 = 4800.
        return {lowest + kFanWarningShare * span, lowest + kFanCriticalShare * span};
    }
    default:
        return {KRLevelIndicator::kNoMark, KRLevelIndicator::kNoMark};
    }
}

// Without a sensor the row keeps what it last showed.
void KRSensorCellView::updateUI() {
    if (!sensor_) {
        return;
    }
    const KRSensorEntity& sensor = *sensor_;
    iconImageView_->setPixmap(
        KRImage::named(iconNameForGroup(sensor.group()), devicePixelRatioF()));
    title_ = orMissing(sensor.name());
    showTitle();
    // An empty palette inherits the control text colour of the appearance.
    QPalette titlePalette;
    // The palette is built afresh at each update, so the red of a failed reading goes once the
    // sensor reads well or the row passes to another sensor.
    if (isReadError(sensor.statusEnum())) {
        titlePalette.setColor(QPalette::WindowText, KRColorExtension::appRedColor());
    }
    titleField_->setPalette(titlePalette);
    // Every row of a unit keeps its value in a column of one width, so the bars beside the values
    // line up whatever each value's width. The field measures the widest text itself, as it
    // measures what it shows.
    const QString widest = widestValueText(sensor.categoryType());
    // Measures only when the sample changes, as when the unit is switched or the row is reused for
    // another category.
    if (widest != valueColumnText_) {
        valueColumnText_ = widest;
        // The sample is in the field just for sizeHint to measure; the real value replaces it
        // further down in the same call, before the field can be painted.
        valueField_->setText(widest);
        valueField_->setMinimumWidth(valueField_->sizeHint().width());
    }
    valueField_->setText(orMissing(KRSensorFormatter::tidyStringValueFromSensor(sensor)));
    indicator_->setMinValue(sensor.convertedMinValue());
    indicator_->setMaxValue(sensor.convertedMaxValue());
    indicator_->setDoubleValue(sensor.convertedValue());
    // Worked out at each update, since the marks depend on the sensor's category, its range and
    // the temperature unit in force.
    const Limits limits = levelLimits(sensor);
    indicator_->setWarningValue(limits.warning);
    indicator_->setCriticalValue(limits.critical);
}
