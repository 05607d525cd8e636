/*
 * Joins the shared check-box cell to one sensor and to the delegate that handles its clicks. The
 * delegate gets the cell itself and finds the sensor to switch through it, so the cell needs no
 * knowledge of the stored keys.
 */
#pragma once

#include "app/main/KRLogEnabledCellView.h"
#include "app/main/KRLogSensorEnabledCellViewDelegate.h"

#include <memory>

class KRSensorEntity;

// The check box of a sensor row of the logging screen's outline.
class KRLogSensorEnabledCellView : public KRLogEnabledCellView {
    Q_OBJECT
public:
    explicit KRLogSensorEnabledCellView(KRConstructionKey key);

    // Null until a sensor is set; the delegate checks for that.
    const std::shared_ptr<KRSensorEntity>& sensor() const { return sensor_; }
    void setSensor(const std::shared_ptr<KRSensorEntity>& sensor) { sensor_ = sensor; }
    // Gives null when the delegate was never set or has been destroyed.
    std::shared_ptr<KRLogSensorEnabledCellViewDelegate> delegate() const {
        return delegate_.lock();
    }
    void setDelegate(const std::shared_ptr<KRLogSensorEnabledCellViewDelegate>& delegate) {
        delegate_ = delegate;
    }

    void checkButtonTapped() override;

private:
    static QWidget* loadNib(KRLogSensorEnabledCellView& owner);
    static const bool nibRegistered_;

    std::shared_ptr<KRSensorEntity> sensor_;
    // Held weakly: the cell must not prolong the life of its listener.
    std::weak_ptr<KRLogSensorEnabledCellViewDelegate> delegate_;
};
