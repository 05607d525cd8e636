#pragma once

class KRSensorMenuSwitchView;

// Told when the user flips the switch that shows a sensor in the menu bar.
class KRSensorMenuSwitchViewDelegate {
public:
    virtual ~KRSensorMenuSwitchViewDelegate() = default;
    virtual void sensorMenuSwitchViewDidChangeValue(KRSensorMenuSwitchView* switchView,
                                                    bool value) = 0;
};
