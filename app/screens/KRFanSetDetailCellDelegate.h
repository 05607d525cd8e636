#pragma once

#include <QtCore/QtGlobal>

#include <memory>

class KRSensorEntity;

// Told of a speed the user set in a speed row.
class KRFanSetDetailCellDelegate {
public:
    virtual ~KRFanSetDetailCellDelegate() = default;
    // The speed in rpm, within the fan's limits; viaSlider is false for a typed speed.
    virtual void fanSetDetailCellViewDidChangeSpeed(qint64 speed,
                                                    const std::shared_ptr<KRSensorEntity>& fan,
                                                    bool viaSlider) = 0;
};
