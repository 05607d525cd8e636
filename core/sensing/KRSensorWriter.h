#pragma once

#include "core/sensing/SMCWrapper.h"

#include <memory>

// Turns a fan speed into the SMC key writes of the machine's fan protocol, each made by the SMC
// tool: on machines with the T2 chip the fan's mode and then its target speed, on older ones
// its minimum speed. Every write blocks the calling thread until the tool exits.
class KRSensorWriter {
public:
    KRSensorWriter();

    // Writes one fan's speed in rpm; whether the write that decides it (the target, or on older
    // machines the minimum) succeeded. A fan number without a key character, or a speed the
    // minimum key cannot hold, is refused without running the tool.
    bool setSpeed(unsigned long speed, unsigned long fan, bool autoMode);

private:
    std::unique_ptr<SMCWrapper> smc_;
};
