/*
 * Answers event requests for one sensor service by calling its reader at that moment.
 */
#include "platform/iokit/HIDServiceClient.h"

#include <utility>

HIDServiceClient::HIDServiceClient(std::uint32_t page, std::uint32_t usage,
                                   std::optional<std::string> product, std::uint32_t eventType,
                                   Reader reader)
    : page_(page), usage_(usage), product_(std::move(product)), eventType_(eventType),
      reader_(std::move(reader)) {}

std::optional<HIDEvent> HIDServiceClient::copyEvent(std::uint32_t eventType) const {
    // An empty std::function throws when called, so a client without a reader has to stop here.
    if (eventType != eventType_ || !reader_) {
        return std::nullopt;
    }
    const std::optional<double> value = reader_();
    if (!value) {
        return std::nullopt;
    }
    return HIDEvent(eventType, *value);
}
