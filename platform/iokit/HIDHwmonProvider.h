#pragma once

#include "platform/iokit/HIDServiceProvider.h"

#include <filesystem>

// HID sensor services from the Linux hardware monitors under a root path (normally
// /sys/class/hwmon): every tempN_input is a temperature service and every inN_input a voltage
// service, named by its label file. Devices come in numeric order (hwmon2 before hwmon10), their
// inputs too; each value is read from its file when an event is copied. The applesmc driver's
// monitor is left out: its inputs are SMC keys.
class HIDHwmonProvider : public HIDServiceProvider {
public:
    explicit HIDHwmonProvider(std::filesystem::path root = "/sys/class/hwmon");

    std::vector<HIDServiceClient> services() const override;

private:
    std::filesystem::path root_;
};
