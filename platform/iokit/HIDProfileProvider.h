#pragma once

#include "platform/iokit/HIDServiceProvider.h"

#include <nlohmann/json.hpp>

// HID sensor services of a simulated Mac: the "hid" section of its machine profile, an array of
// {"name", "type", "value"} with type 0 for a temperature (degrees Celsius) and 2 for a voltage
// (volts), in the order the profile lists them. An entry without a string name is a service
// without a product name; one of another type is no sensor service.
class HIDProfileProvider : public HIDServiceProvider {
public:
    explicit HIDProfileProvider(nlohmann::json hidSection);

    std::vector<HIDServiceClient> services() const override;

private:
    nlohmann::json section_;
};
