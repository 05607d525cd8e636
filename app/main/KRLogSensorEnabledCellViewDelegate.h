/*
 * Lets a sensor cell report a click without knowing who handles it.
 */
#pragma once

class KRLogSensorEnabledCellView;
class QAbstractButton;

class KRLogSensorEnabledCellViewDelegate {
public:
    virtual ~KRLogSensorEnabledCellViewDelegate() = default;
    /* The button's checked state is already the one the user asked for. */
    virtual void logSensorEnabledCellCheckButtonTapped(KRLogSensorEnabledCellView* cell,
                                                       QAbstractButton* button) = 0;
};
