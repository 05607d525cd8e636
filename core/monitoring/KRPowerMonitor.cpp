#include "core/monitoring/KRPowerMonitor.h"

#include "platform/process/KRSharedInstance.h"

std::shared_ptr<KRPowerMonitor> KRPowerMonitor::shared() {
    static KRSharedInstance<KRPowerMonitor> monitor(
        [] { return std::make_shared<KRPowerMonitor>(); });
    return monitor.get();
}

KRPowerMonitor::KRPowerMonitor(KRPowerSourceList sources) : sources_(std::move(sources)) {}

KRPowerSourceState KRPowerMonitor::powerSourceState() const {
    const QList<QVariantMap> list = sources_.powerSources();
    if (list.isEmpty()) {
        return KRPowerSourceStateUnknown;
    }
    const QVariantMap& first = list.first();
    const QString state = first.value(KRPowerSourceList::PowerSourceStateKey).toString();
    if (state == KRPowerSourceList::BatteryPowerValue) {
        return KRPowerSourceStateDischarging;
    }
    if (state == KRPowerSourceList::ACPowerValue) {
        // External power is split by the charging flag; a missing flag reads as false and so gives
        // plain AC.
        return first.value(KRPowerSourceList::IsChargingKey).toBool() ? KRPowerSourceStateCharging
                                                                      : KRPowerSourceStateAC;
    }
    return KRPowerSourceStateUnknown;
}
