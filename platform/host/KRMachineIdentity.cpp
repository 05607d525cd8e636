/*
 * Turns a profile's JSON identity section into a KRMachineIdentity. fromProfile finds the section
 * and passes it to fromIdentity, which reports no errors: missing or mistyped values become zero,
 * empty or unset.
 */
#include "platform/host/KRMachineIdentity.h"

#include <QtCore/QJsonArray>

namespace {

// The number passes through a double, so whole values are exact up to 2^53 and a fraction is cut
// off (8.9 gives 8). A missing key or a number written as a string gives 0.
std::int64_t integer(const QJsonObject& object, const char* key) {
    return static_cast<std::int64_t>(object.value(QLatin1String(key)).toDouble());
}

QString text(const QJsonObject& object, const char* key) {
    return object.value(QLatin1String(key)).toString();
}

} // namespace

std::optional<KRMachineIdentity> KRMachineIdentity::fromProfile(const QJsonObject& profile) {
    const QJsonValue section = profile.value(QLatin1String("identity"));
    if (!section.isObject()) {
        return std::nullopt;
    }
    return fromIdentity(section.toObject());
}

KRMachineIdentity KRMachineIdentity::fromIdentity(const QJsonObject& object) {
    KRMachineIdentity identity;
    identity.modelId = text(object, "model");
    identity.machineName = text(object, "machine_name");
    identity.modelNumber = text(object, "model_number");
    identity.serialNumber = text(object, "serial_number");
    identity.cpuBrand = text(object, "cpu_brand");
    // An element that is not an object still adds an entry, with id 0 and null strings.
    for (const QJsonValue& value : object.value(QLatin1String("cores")).toArray()) {
        const QJsonObject core = value.toObject();
        identity.cores.push_back({static_cast<std::uint32_t>(integer(core, "id")),
                                  text(core, "name"), text(core, "type")});
    }
    identity.coreCount = integer(object, "core_count");
    for (const QJsonValue& value : object.value(QLatin1String("graphics")).toArray()) {
        const QJsonObject gpu = value.toObject();
        identity.graphics.push_back(
            {text(gpu, "model"), text(gpu, "vendor"), integer(gpu, "cores"), text(gpu, "vram")});
    }
    const QJsonValue battery = object.value(QLatin1String("battery"));
    // An empty object still sets the battery, with zeros.
    if (battery.isObject()) {
        const QJsonObject b = battery.toObject();
        const std::int64_t max = integer(b, "max_capacity");
        // The key's presence decides: max_capacity 4000 alone gives 4000 for both maxima, but a
        // raw value of 0 stays 0.
        identity.battery = Battery{
            integer(b, "cycle_count"), max,
            b.contains(QLatin1String("raw_max_capacity")) ? integer(b, "raw_max_capacity") : max,
            integer(b, "design_capacity")};
    }
    const QJsonValue disk = object.value(QLatin1String("disk"));
    if (disk.isObject()) {
        const QJsonObject d = disk.toObject();
        // These values are positional and must follow the order of Disk's fields.
        identity.disk = Disk{text(d, "name"), text(d, "model"), integer(d, "size"),
                             d.value(QLatin1String("removable")).toBool()};
    }
    return identity;
}
