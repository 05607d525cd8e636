#pragma once

#include "platform/iokit/HIDServiceClient.h"

#include <vector>

// A source of HID sensor services (the host's hardware monitors, a simulated machine), listed
// in a stable order so that a later service with the same product name is always the same one.
class HIDServiceProvider {
public:
    virtual ~HIDServiceProvider() = default;
    virtual std::vector<HIDServiceClient> services() const = 0;
};
