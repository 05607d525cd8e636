/*
 * Describes the system's batteries in two passes over the sysfs power supplies. The first pass
 * notes whether an external supply is online and collects the battery folders; the second builds
 * one description per folder. They cannot be merged, because one external supply decides the state
 * of every battery and may come after them in name order.
 */
#include "platform/host/KRPowerSourceList.h"

#include "platform/host/KRHostFile.h"

#include <QtCore/QDir>

KRPowerSourceList::KRPowerSourceList(KRHostSource source) : source_(std::move(source)) {}

QList<QVariantMap> KRPowerSourceList::powerSources() const {
    const QDir supplies(source_.path(QStringLiteral("/sys/class/power_supply")));
    QStringList sources;
    bool externalPower = false;
    for (const QString& name : supplies.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        const QString folder = supplies.filePath(name) + QLatin1Char('/');
        const QString type = KRHostFile::readTrimmed(folder + QStringLiteral("type"));
        if (type == QLatin1String("Mains") || type == QLatin1String("USB")) {
            externalPower =
                externalPower ||
                KRHostFile::readTrimmed(folder + QStringLiteral("online")) == QLatin1String("1");
        } else if ((type == QLatin1String("Battery") || type == QLatin1String("UPS")) &&
                   KRHostFile::readTrimmed(folder + QStringLiteral("scope")) !=
                       QLatin1String("Device")) {
            // A battery without a scope file is kept, since only the text "Device" excludes one.
            sources.append(folder);
        }
    }
    QList<QVariantMap> descriptions;
    for (const QString& folder : sources) {
        const QString status = KRHostFile::readTrimmed(folder + QStringLiteral("status"));
        QString state = OffLineValue;
        if (externalPower) {
            state = ACPowerValue;
        } else if (status == QLatin1String("Discharging")) {
            state = BatteryPowerValue;
        }
        // A battery that reports "Charging" while no external supply is online is given as "Off
        // Line" and not charging.
        descriptions.append(
            {{PowerSourceStateKey, state},
             {IsChargingKey, externalPower && status == QLatin1String("Charging")}});
    }
    return descriptions;
}
