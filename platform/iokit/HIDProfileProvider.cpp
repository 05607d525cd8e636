/*
 * Lists the sensor services of a simulated machine from its JSON profile section. Each call to
 * services walks the stored array again, drops entries it cannot use and builds a client whose
 * reader answers with the profile's fixed value.
 */
#include "platform/iokit/HIDProfileProvider.h"

#include <optional>
#include <string>
#include <utility>

HIDProfileProvider::HIDProfileProvider(nlohmann::json hidSection)
    : section_(std::move(hidSection)) {}

std::vector<HIDServiceClient> HIDProfileProvider::services() const {
    std::vector<HIDServiceClient> services;
    // A section that is not an array counts as a machine without sensors, not as an error.
    if (!section_.is_array()) {
        return services;
    }
    for (const auto& entry : section_) {
        if (!entry.is_object()) {
            continue;
        }
        const auto type = entry.find("type");
        if (type == entry.end() || !type->is_number_integer()) {
            continue;
        }
        std::optional<std::string> product;
        if (const auto name = entry.find("name"); name != entry.end() && name->is_string()) {
            product = name->get<std::string>();
        }
        std::optional<double> value;
        if (const auto number = entry.find("value"); number != entry.end() && number->is_number()) {
            value = number->get<double>();
        }
        // The reader holds its own copy of the value, so a client does not depend on this
        // provider. An entry without a numeric value is still listed as a service, but copying its
        // event gives nothing.
        const auto reader = [value] { return value; };
        switch (type->get<int>()) {
        case 0:
            services.emplace_back(HIDSensorKind::temperaturePage, HIDSensorKind::temperatureUsage,
                                  std::move(product), HIDSensorKind::temperatureEvent, reader);
            break;
        case 2:
            services.emplace_back(HIDSensorKind::voltagePage, HIDSensorKind::voltageUsage,
                                  std::move(product), HIDSensorKind::powerEvent, reader);
            break;
        default:
            break;
        }
    }
    return services;
}
