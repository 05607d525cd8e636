#pragma once

#include "core/monitoring/KRBaseMonitor.h"
#include "platform/host/KRPowerSourceList.h"

#include <memory>

// What powers the machine, as a fan condition may require it.
enum KRPowerSourceState : unsigned {
    KRPowerSourceStateUnknown = 0, // no power source, or another state; as a condition: any
    KRPowerSourceStateCharging = 1,
    KRPowerSourceStateDischarging = 2,
    KRPowerSourceStateAC = 3,
};

// Answers the power-source state, worked out afresh from the first power source on every call.
// It keeps no delegates and no timer.
class KRPowerMonitor : public KRBaseMonitor {
public:
    static std::shared_ptr<KRPowerMonitor> shared();

    explicit KRPowerMonitor(KRPowerSourceList sources = KRPowerSourceList());

    KRPowerSourceState powerSourceState() const;

private:
    KRPowerSourceList sources_;
};
