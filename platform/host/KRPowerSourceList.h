#pragma once

#include "platform/host/KRHostSource.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QVariantMap>

// The power sources of the system, each as a description with its "Power Source State" and
// "Is Charging", from /sys/class/power_supply: the batteries and UPSs that power the system
// (not the own batteries of devices such as mice), in name order. The system runs on external
// power while any mains or USB supply is online.
class KRPowerSourceList {
public:
    static inline const QString PowerSourceStateKey = QStringLiteral("Power Source State");
    static inline const QString IsChargingKey = QStringLiteral("Is Charging");
    static inline const QString ACPowerValue = QStringLiteral("AC Power");
    static inline const QString BatteryPowerValue = QStringLiteral("Battery Power");
    // Neither on external power nor discharging (a full battery on a machine without mains).
    static inline const QString OffLineValue = QStringLiteral("Off Line");

    explicit KRPowerSourceList(KRHostSource source = KRHostSource::current());

    // Read afresh on every call; empty without a battery or UPS.
    QList<QVariantMap> powerSources() const;

private:
    KRHostSource source_;
};
