/*
 * Shows and edits the speed of one fan within a fan set, by slider or by typing. forcedValue_ is
 * the speed the row displays: setSensor() loads it from the set, slider moves change it, and
 * updateUI() draws the text and the slider from it. Slider moves are drawn at once but sent to the
 * delegate on release or after a page click, and a typed speed when editing ends. Stored and typed
 * speeds are brought within the fan's limits first.
 */
#include "app/screens/KRFanSetDetailCellView.h"

#include "app/screens/KRCellRow.h"
#include "app/screens/KRFanSpeed.h"
#include "core/data/KRFanSetEntity.h"
#include "core/data/KRSensorEntity.h"
#include "core/data/KRValueConverter.h"
#include "platform/ui/KRNibRegistry.h"
#include "platform/ui/KRUIMetrics.h"

#include <QtCore/QEvent>
#include <QtCore/QRegularExpression>
#include <QtCore/QSignalBlocker>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kSpeedFieldWidth = 84;
// The same for every row, so the sliders line up.
constexpr int kNameWidth = 72;

// Limits before converting, so an oversized double is cut to the fan's range first. With limits of
// 1200 and 6000, 0 becomes 1200 and 9000 becomes 6000.
qint32 withinLimits(double speed, const KRSensorEntity& fan) {
    speed = std::max(speed, fan.minValue());
    speed = std::min(speed, fan.maxValue());
    return KRValueConverter::truncatedInt32(speed);
}

// Keeps the wheel from moving a slider the pointer only passes over: the move would show a
// speed that is never sent.
class WheelBlocker : public QObject {
public:
    using QObject::QObject;

protected:
    // Returning true stops the event before the slider sees it.
    bool eventFilter(QObject* watched, QEvent* event) override {
        return event->type() == QEvent::Wheel || QObject::eventFilter(watched, event);
    }
};

} // namespace

const bool KRFanSetDetailCellView::nibRegistered_ =
    KRNibRegistry::shared().registerNib<KRFanSetDetailCellView>(
        QStringLiteral("KRFanSetDetailCellView"), &KRFanSetDetailCellView::loadNib);

KRFanSetDetailCellView::KRFanSetDetailCellView(KRConstructionKey key) : KRTableCellView(key) {}

QWidget* KRFanSetDetailCellView::loadNib(KRFanSetDetailCellView& owner) {
    auto* root = new QWidget;
    QHBoxLayout* row = KRCellRow::install(root, 12, 12);
    owner.nameTextField_ = KRCellRow::textField(root);
    owner.nameTextField_->setFixedWidth(kNameWidth);
    owner.speedSlider_ = new QSlider(Qt::Horizontal, root);
    // Without focus the slider gets no arrow keys, whose single steps would change the speed shown
    // but are not sent by speedSliderActionTriggered().
    owner.speedSlider_->setFocusPolicy(Qt::NoFocus);
    // The slider is the filter's parent and deletes it along with itself.
    owner.speedSlider_->installEventFilter(new WheelBlocker(owner.speedSlider_));
    owner.speedTextField_ = new KRTextField(root);
    owner.speedTextField_->setFont(KRUIMetrics::systemFont(12));
    owner.speedTextField_->setFixedWidth(kSpeedFieldWidth);
    owner.speedTextField_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(owner.nameTextField_);
    row->addWidget(owner.speedSlider_, 1);
    row->addWidget(owner.speedTextField_);
    return root;
}

void KRFanSetDetailCellView::setupUI() {
    connect(speedSlider_, &QSlider::valueChanged, this,
            &KRFanSetDetailCellView::speedSliderValueChanged);
    connect(speedSlider_, &QSlider::sliderReleased, this,
            &KRFanSetDetailCellView::speedSliderReleased);
    connect(speedSlider_, &QSlider::actionTriggered, this,
            &KRFanSetDetailCellView::speedSliderActionTriggered);
    connect(speedTextField_, &QLineEdit::editingFinished, this,
            &KRFanSetDetailCellView::controlTextDidEndEditing);
    speedTextField_->setCustomDelegate(delegateHandle_.as<KRTextFieldDelegate>(this));
}

// The speed is looked up in fanSet_ as it stands at this moment. Without a sensor it is 0.
void KRFanSetDetailCellView::setSensor(const std::shared_ptr<KRSensorEntity>& sensor) {
    sensor_ = sensor;
    forcedValue_ = sensor ? speedInFanSet(fanSet_.get(), *sensor) : 0;
}

// A null set, a set without values and a fan missing from the set all read as 0, which the limits
// raise to the fan's minimum, so a new fan starts at its slowest speed.
qint32 KRFanSetDetailCellView::speedInFanSet(const KRFanSetEntity* fanSet,
                                             const KRSensorEntity& fan) {
    const QVariantMap speeds = fanSet ? fanSet->valueDict().value_or(QVariantMap()) : QVariantMap();
    const qint32 stored = KRValueConverter::truncatedInt32(speeds.value(fan.key()).toDouble());
    return withinLimits(stored, fan);
}

// Rounds to the nearest whole percent, so a fraction of 0.376 gives 38. The clamp keeps a speed
// outside the range from showing less than 0 or more than 100.
int KRFanSetDetailCellView::percentOfRange(qint32 speed, const KRSensorEntity& fan) {
    const double percent = std::round(KRFanSpeed::fractionForSpeed(speed, fan) * 100);
    return static_cast<int>(std::clamp(percent, 0.0, 100.0));
}

// Reads the number at the start and ignores what follows, so "3500 (48%)", the form updateUI()
// writes, gives 3500. Text without a leading number counts as 0 and ends at the fan's minimum.
qint32 KRFanSetDetailCellView::typedSpeed(const QString& text, const KRSensorEntity& fan) {
    static const QRegularExpression leadingNumber(QStringLiteral("^\\s*([+-]?\\d+)"));
    const QRegularExpressionMatch match = leadingNumber.match(text);
    // Digits beyond what a double holds exactly still saturate at the limits.
    const double typed = match.hasMatch() ? match.captured(1).toDouble() : 0;
    return withinLimits(typed, fan);
}

void KRFanSetDetailCellView::updateUI() {
    const QString name =
        sensor_ && !sensor_->name().isNull() ? sensor_->name() : QStringLiteral("--");
    nameTextField_->setText(
        nameTextField_->fontMetrics().elidedText(name, Qt::ElideRight, kNameWidth));
    nameTextField_->setToolTip(name);
    const int percent = sensor_ ? percentOfRange(forcedValue_, *sensor_) : 0;
    speedTextField_->setText(QStringLiteral("%1 (%2%)").arg(forcedValue_).arg(percent));
    // Setting the range can move the slider. If a row that showed 5000 gets a fan with a maximum
    // of 4000, setRange() pulls the value to 4000, and the signal would write that into
    // forcedValue_ before setValue() runs. Blocking also keeps updateUI() from calling itself
    // through speedSliderValueChanged().
    const QSignalBlocker blocker(speedSlider_);
    if (sensor_) {
        speedSlider_->setRange(KRValueConverter::truncatedInt32(sensor_->minValue()),
                               KRValueConverter::truncatedInt32(sensor_->maxValue()));
    }
    speedSlider_->setValue(forcedValue_);
}

// Follows the knob during a drag without sending, so the delegate hears of the final speed and not
// of the steps on the way.
void KRFanSetDetailCellView::speedSliderValueChanged(int value) {
    forcedValue_ = value;
    updateUI();
}

void KRFanSetDetailCellView::speedSliderReleased() {
    forcedValue_ = speedSlider_->value();
    updateUI();
    sendSpeed(forcedValue_, true);
}

// Drags are left to speedSliderReleased(); handling them here too would send a speed twice.
void KRFanSetDetailCellView::speedSliderActionTriggered(int action) {
    // A click beside the knob moves it by a page and is over at once, like a release.
    if (speedSlider_->isSliderDown() || (action != QAbstractSlider::SliderPageStepAdd &&
                                         action != QAbstractSlider::SliderPageStepSub)) {
        return;
    }
    // When actionTriggered() is emitted the position has moved but value() still holds the old
    // speed, so the position is the one to read.
    forcedValue_ = speedSlider_->sliderPosition();
    updateUI();
    sendSpeed(forcedValue_, true);
}

// Swaps a text such as "3600 (50%)" for the bare "3600" to edit. setText() leaves the field
// unmodified, so leaving it without typing sends nothing.
void KRFanSetDetailCellView::textFieldDidBecomeFirstResponder(KRTextField*) {
    speedTextField_->setText(QString::number(forcedValue_));
}

void KRFanSetDetailCellView::controlTextDidEndEditing() {
    // Return and the loss of focus both end editing; only a speed the user typed is sent.
    if (!speedTextField_->isModified()) {
        return;
    }
    // Cleared first, so a further end of editing during or after the call below does not send the
    // speed again.
    speedTextField_->setModified(false);
    if (sensor_) {
        sendSpeed(typedSpeed(speedTextField_->text(), *sensor_), false);
    }
}

// The one way out for slider and typed speeds; without a delegate the speed goes nowhere.
void KRFanSetDetailCellView::sendSpeed(qint64 speed, bool viaSlider) {
    if (const auto listener = delegate()) {
        listener->fanSetDetailCellViewDidChangeSpeed(speed, sensor_, viaSlider);
    }
}
