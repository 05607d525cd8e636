#pragma once

class KRSensorGraphView;

// Told when the user picks another time range of a sensor's history graph (0 hour, 1 day,
// 2 week).
class KRSensorGraphViewDelegate {
public:
    virtual ~KRSensorGraphViewDelegate() = default;
    virtual void sensorGraphViewDidChangeTimeRange(KRSensorGraphView* graphView,
                                                   unsigned timeRange) = 0;
};
