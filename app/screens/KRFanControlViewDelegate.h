#pragma once

#include <memory>

class KRSensorEntity;
class QAbstractButton;
class QComboBox;
class QObject;

// Told of what the user does in a fan control panel; the owner decides what follows (asking for
// the permission, changing the mode, opening the rules).
class KRFanControlViewDelegate {
public:
    virtual ~KRFanControlViewDelegate() = default;
    virtual void fanControlViewEditFanRulesButtonTapped(QObject* sender) = 0;
    virtual void fanControlViewManualUtilLinkButtonTapped(QAbstractButton* linkButton) = 0;
    // The user chose an item of the mode pop-up; its current index is the choice.
    virtual void fanControlViewModeButtonTapped(QComboBox* popUpButton) = 0;
    // A share of the fan's range, 0 its minimum and 1 its maximum.
    virtual void
    fanControlViewDidChangeFanSpeedWithPercent(double fraction,
                                               const std::shared_ptr<KRSensorEntity>& fan) = 0;
};
