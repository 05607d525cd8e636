/*
 * Reports one battery's cycle count and capacities, from the machine identity if there is one,
 * else from the first matching sysfs folder. Values missing in sysfs end up as 0.
 */
#include "platform/host/KRPowerSupply.h"

#include "platform/host/KRHostFile.h"

#include <QtCore/QDir>

namespace {

// A missing file and text that is no number both give nullopt, which keeps them apart from a real
// 0 until the caller picks a fallback.
std::optional<std::int64_t> number(const QString& path) {
    bool ok = false;
    const std::int64_t value = KRHostFile::readTrimmed(path).toLongLong(&ok);
    return ok ? std::optional(value) : std::nullopt;
}

} // namespace

KRPowerSupply::KRPowerSupply(KRHostSource source) : source_(std::move(source)) {}

std::optional<KRPowerSupply::Battery> KRPowerSupply::battery() const {
    if (const KRMachineIdentity* identity = source_.identity()) {
        if (!identity->battery) {
            return std::nullopt;
        }
        const auto& b = *identity->battery;
        return Battery{b.cycleCount, b.maxCapacity, b.rawMaxCapacity, b.designCapacity};
    }
    const QDir supplies(source_.path(QStringLiteral("/sys/class/power_supply")));
    for (const QString& name : supplies.entryList({QStringLiteral("BAT*")},
                                                  QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        const QString folder = supplies.filePath(name) + QLatin1Char('/');
        // The first folder in name order with this type is the whole answer; further batteries are
        // not added to it.
        if (KRHostFile::readTrimmed(folder + QStringLiteral("type")) != QLatin1String("Battery")) {
            continue;
        }
        Battery battery;
        battery.cycleCount = number(folder + QStringLiteral("cycle_count")).value_or(0);
        // Charges are in µAh; energies in µWh, turned into charges by the design voltage (µV).
        auto full = number(folder + QStringLiteral("charge_full"));
        auto design = number(folder + QStringLiteral("charge_full_design"));
        // Energies are used only when both charges are missing. If one charge is present, the
        // other stays 0.
        if (!full && !design) {
            const auto voltage = number(folder + QStringLiteral("voltage_min_design"));
            const auto energyFull = number(folder + QStringLiteral("energy_full"));
            const auto energyDesign = number(folder + QStringLiteral("energy_full_design"));
            if (voltage && *voltage > 0) {
                if (energyFull) {
                    // Multiplying first keeps the digits: 50000000 µWh at 11400000 µV gives
                    // 4385964 µAh, which becomes 4385 mAh below.
                    full = *energyFull * 1000000 / *voltage;
                }
                if (energyDesign) {
                    design = *energyDesign * 1000000 / *voltage;
                }
            }
        }
        battery.maxCapacity = full.value_or(0) / 1000;
        // Only one full-charge value is read from sysfs, so both fields carry it.
        battery.rawMaxCapacity = battery.maxCapacity;
        battery.designCapacity = design.value_or(0) / 1000;
        return battery;
    }
    return std::nullopt;
}
