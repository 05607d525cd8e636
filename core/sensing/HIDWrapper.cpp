/*
 * Turns HID services into named readings. A sensor type picks the page, usage and event; a client
 * made for that call finds the matching services, and their values are gathered in a map by
 * product name. The full list and the single lookup both go through this map, so even asking for
 * one key reads every service of its type. Only the providers are kept between calls.
 */
#include "core/sensing/HIDWrapper.h"

#include <utility>

std::optional<QMap<QString, double>>
AppleSiliconSensors(std::uint32_t page, std::uint32_t usage, std::uint32_t eventType,
                    const HIDEventSystemClient::Providers& providers) {
    HIDEventSystemClient client(providers);
    client.setMatching(page, usage);
    const std::vector<HIDServiceClient> services = client.copyServices();
    if (services.empty()) {
        return std::nullopt;
    }
    QMap<QString, double> values;
    for (const HIDServiceClient& service : services) {
        const std::optional<std::string>& product = service.product();
        const std::optional<HIDEvent> event = service.copyEvent(eventType);
        // A service without a name or a current event is left out. If services matched but none
        // qualified, the result is an empty map, not nullopt.
        if (product && event) {
            values.insert(QString::fromStdString(*product),
                          event->floatValue(HIDEvent::baseField(eventType)));
        }
    }
    return values;
}

HIDWrapper::HIDWrapper() : HIDWrapper(HIDEventSystemClient::defaultProviders()) {}

HIDWrapper::HIDWrapper(HIDEventSystemClient::Providers providers)
    : providers_(std::move(providers)) {}

std::optional<QMap<QString, double>> HIDWrapper::getSensorsDictByType(KRSensorType type) const {
    switch (type) {
    case KRSensorTypeTemperature:
        return AppleSiliconSensors(HIDSensorKind::temperaturePage, HIDSensorKind::temperatureUsage,
                                   HIDSensorKind::temperatureEvent, providers_);
    // Voltage services are queried for the power event, and that same event type chooses the field
    // read from it.
    case KRSensorTypeVoltage:
        return AppleSiliconSensors(HIDSensorKind::voltagePage, HIDSensorKind::voltageUsage,
                                   HIDSensorKind::powerEvent, providers_);
    default:
        return std::nullopt;
    }
}

std::vector<std::shared_ptr<KRSensor>> HIDWrapper::getAllSensors() const {
    std::vector<std::shared_ptr<KRSensor>> sensors;
    for (const KRSensorType type : {KRSensorTypeTemperature, KRSensorTypeVoltage}) {
        const auto values = getSensorsDictByType(type);
        if (!values) {
            continue;
        }
        const double maxLimit = type == KRSensorTypeTemperature ? 110 : 0;
        // QMap iterates in key order, so within a type the sensors are sorted by name, whatever
        // order the services came in.
        for (auto it = values->cbegin(); it != values->cend(); ++it) {
            sensors.push_back(KRSensor::instanceWithKey(
                it.key(), it.key(), it.key(), it.value(), 0, maxLimit, type, KRSensorGroupOther,
                KRSensorPlatformAll, KRSensorSourceHID, false));
        }
    }
    return sensors;
}

std::optional<double> HIDWrapper::getSensorValueByKey(const QString& key, KRSensorType type) const {
    const auto values = getSensorsDictByType(type);
    // Nullopt here means an unsupported type or no matching service; below, it means the name is
    // absent.
    if (!values) {
        return std::nullopt;
    }
    const auto found = values->constFind(key);
    if (found == values->cend()) {
        return std::nullopt;
    }
    return found.value();
}
