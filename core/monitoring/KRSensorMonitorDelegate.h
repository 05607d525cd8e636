#pragma once

#include "core/monitoring/KRBaseMonitorDelegate.h"

#include <memory>
#include <vector>

class KRSensor;

// Told on the main thread after every stored sample.
class KRSensorMonitorDelegate : public virtual KRBaseMonitorDelegate {
public:
    // The sensors just read, stored and saved; the same objects on every call.
    virtual void
    sensorMonitorDidReadSensors(const std::vector<std::shared_ptr<KRSensor>>& sensors) = 0;
};
