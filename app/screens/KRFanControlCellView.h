#pragma once

#include "app/shell/KRTableCellView.h"

#include <QtCore/QPointer>
#include <QtWidgets/QLabel>

#include <memory>

class KRFanSetEntity;
class KRSensorEntity;

// A fan outside manual mode: its name and what drives it (the system, automatic boost, or the
// manual fan set by name).
class KRFanControlCellView : public KRTableCellView {
    Q_OBJECT
public:
    static inline const QString cellIdentifier = QStringLiteral("fanControlCellIdentifier");

    explicit KRFanControlCellView(KRConstructionKey key);

    const std::shared_ptr<KRSensorEntity>& sensor() const { return sensor_; }
    void setSensor(const std::shared_ptr<KRSensorEntity>& sensor) { sensor_ = sensor; }
    const std::shared_ptr<KRFanSetEntity>& manualFanSet() const { return manualFanSet_; }
    void setManualFanSet(const std::shared_ptr<KRFanSetEntity>& fanSet) { manualFanSet_ = fanSet; }
    unsigned controlMode() const { return controlMode_; }
    void setControlMode(unsigned mode) { controlMode_ = mode; }

    void updateUI() override;

    // The text of the mode column.
    static QString modeText(unsigned mode, const KRFanSetEntity* manualFanSet);

    QLabel* nameTextField() const { return nameTextField_; }
    QLabel* modeTextField() const { return modeTextField_; }

private:
    static QWidget* loadNib(KRFanControlCellView& owner);
    static const bool nibRegistered_;

    std::shared_ptr<KRSensorEntity> sensor_;
    std::shared_ptr<KRFanSetEntity> manualFanSet_;
    unsigned controlMode_ = 0;
    QPointer<QLabel> nameTextField_;
    QPointer<QLabel> modeTextField_;
};
