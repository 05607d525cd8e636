#include "platform/iokit/HIDEventSystemClient.h"

#include "platform/iokit/HIDHwmonProvider.h"

#include <utility>

HIDEventSystemClient::HIDEventSystemClient() : HIDEventSystemClient(defaultProviders()) {}

HIDEventSystemClient::HIDEventSystemClient(Providers providers)
    : providers_(std::move(providers)) {}

HIDEventSystemClient::Providers HIDEventSystemClient::defaultProviders() {
    return {std::make_shared<HIDHwmonProvider>()};
}

void HIDEventSystemClient::setMatching(std::uint32_t primaryUsagePage, std::uint32_t primaryUsage) {
    matching_ = Matching{primaryUsagePage, primaryUsage};
}

std::vector<HIDServiceClient> HIDEventSystemClient::copyServices() const {
    std::vector<HIDServiceClient> matched;
    for (const auto& provider : providers_) {
        if (!provider) {
            continue;
        }
        for (auto& service : provider->services()) {
            if (!matching_ || (service.primaryUsagePage() == matching_->page &&
                               service.primaryUsage() == matching_->usage)) {
                matched.push_back(std::move(service));
            }
        }
    }
    return matched;
}
