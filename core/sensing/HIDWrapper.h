#pragma once

#include "core/sensing/KRSensor.h"
#include "platform/iokit/HIDEventSystemClient.h"

#include <QtCore/QMap>
#include <QtCore/QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

// The current values of every HID service of one kind (usage page, usage, event type), by
// product name; a later service with the same name replaces an earlier one. Nothing when the
// event system has no such service.
std::optional<QMap<QString, double>> AppleSiliconSensors(
    std::uint32_t page, std::uint32_t usage, std::uint32_t eventType,
    const HIDEventSystemClient::Providers& providers = HIDEventSystemClient::defaultProviders());

// Reads the HID temperature and voltage sensors. Every call asks the event system anew.
class HIDWrapper {
public:
    HIDWrapper();
    explicit HIDWrapper(HIDEventSystemClient::Providers providers);

    // The reading of one sensor type: temperatures (0) or voltages (2); nothing for other types.
    std::optional<QMap<QString, double>> getSensorsDictByType(KRSensorType type) const;

    // One sensor per service, temperatures first.
    std::vector<std::shared_ptr<KRSensor>> getAllSensors() const;

    std::optional<double> getSensorValueByKey(const QString& key, KRSensorType type) const;

private:
    HIDEventSystemClient::Providers providers_;
};
