#pragma once

#include "app/screens/KRFanSetDetailCellDelegate.h"
#include "app/shell/KRTableCellView.h"
#include "app/shell/KRTextField.h"
#include "app/shell/KRTextFieldDelegate.h"
#include "platform/ui/KRDelegateHandle.h"

#include <QtCore/QPointer>
#include <QtWidgets/QLabel>
#include <QtWidgets/QSlider>

#include <memory>

class KRFanSetEntity;
class KRSensorEntity;

// A fan's speed in a fan set: its name, a slider over the fan's limits and the speed with its
// share of the range ("2400 (25%)"), which can be typed over. A drag redraws the row and only its
// release (or a click beside the knob) sends the speed; a typed speed is sent when editing ends.
class KRFanSetDetailCellView : public KRTableCellView, public KRTextFieldDelegate {
    Q_OBJECT
public:
    static inline const QString cellIdentifier = QStringLiteral("fanSetDetailCellId");

    explicit KRFanSetDetailCellView(KRConstructionKey key);

    // The speed shown, in rpm.
    qint32 forcedValue() const { return forcedValue_; }
    const std::shared_ptr<KRFanSetEntity>& fanSet() const { return fanSet_; }
    // Set before the fan, whose speed is read from it.
    void setFanSet(const std::shared_ptr<KRFanSetEntity>& fanSet) { fanSet_ = fanSet; }
    const std::shared_ptr<KRSensorEntity>& sensor() const { return sensor_; }
    // Takes the fan's speed in the fan set as the speed shown.
    void setSensor(const std::shared_ptr<KRSensorEntity>& sensor);
    std::shared_ptr<KRFanSetDetailCellDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<KRFanSetDetailCellDelegate>& delegate) {
        delegate_ = delegate;
    }

    void setupUI() override;
    void updateUI() override;

    // The set's speed for the fan (0 when it has none) within the fan's limits.
    static qint32 speedInFanSet(const KRFanSetEntity* fanSet, const KRSensorEntity& fan);
    // The share of the fan's range in whole percent, 0 to 100.
    static int percentOfRange(qint32 speed, const KRSensorEntity& fan);
    // A typed speed: its leading whole number (0 when it has none) within the fan's limits.
    static qint32 typedSpeed(const QString& text, const KRSensorEntity& fan);

    void speedSliderValueChanged(int value);
    void speedSliderReleased();
    void speedSliderActionTriggered(int action);
    // Shows the bare speed for editing.
    void textFieldDidBecomeFirstResponder(KRTextField* textField) override;
    void controlTextDidEndEditing();

    QLabel* nameTextField() const { return nameTextField_; }
    QSlider* speedSlider() const { return speedSlider_; }
    KRTextField* speedTextField() const { return speedTextField_; }

private:
    static QWidget* loadNib(KRFanSetDetailCellView& owner);
    static const bool nibRegistered_;
    void sendSpeed(qint64 speed, bool viaSlider);

    qint32 forcedValue_ = 0;
    std::shared_ptr<KRFanSetEntity> fanSet_;
    std::shared_ptr<KRSensorEntity> sensor_;
    std::weak_ptr<KRFanSetDetailCellDelegate> delegate_;
    QPointer<QLabel> nameTextField_;
    QPointer<QSlider> speedSlider_;
    QPointer<KRTextField> speedTextField_;
    KRDelegateHandle delegateHandle_;
};
