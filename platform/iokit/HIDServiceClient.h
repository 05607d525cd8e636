#pragma once

#include "platform/iokit/HIDEvent.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

// Usage pages, usages and event types of the sensor services.
namespace HIDSensorKind {
inline constexpr std::uint32_t temperaturePage = 0xff00;
inline constexpr std::uint32_t temperatureUsage = 5;
inline constexpr std::uint32_t temperatureEvent = 15;
inline constexpr std::uint32_t voltagePage = 0xff08;
inline constexpr std::uint32_t voltageUsage = 3;
inline constexpr std::uint32_t powerEvent = 25;
} // namespace HIDSensorKind

// One sensor service of the HID event system: its primary usage page and usage, its "Product"
// property (absent for a service without a name) and the one event type it produces. The value
// is read anew whenever an event is copied.
class HIDServiceClient {
public:
    using Reader = std::function<std::optional<double>()>;

    HIDServiceClient(std::uint32_t page, std::uint32_t usage, std::optional<std::string> product,
                     std::uint32_t eventType, Reader reader);

    std::uint32_t primaryUsagePage() const { return page_; }
    std::uint32_t primaryUsage() const { return usage_; }
    const std::optional<std::string>& product() const { return product_; }

    // The current event of that type; none when the service makes no such event or its value
    // cannot be read now.
    std::optional<HIDEvent> copyEvent(std::uint32_t eventType) const;

private:
    std::uint32_t page_;
    std::uint32_t usage_;
    std::optional<std::string> product_;
    std::uint32_t eventType_;
    Reader reader_;
};
