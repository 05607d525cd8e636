#include "platform/iokit/HIDEventSystemClient.h"

#include "platform/iokit/HIDHwmonProvider.h"
#include "platform/iokit/HIDProfileProvider.h"
#include "platform/iokit/KRAppleSMCDriver.h"
#include "platform/iokit/KRIOService.h"
#include "platform/iokit/KRSimulatedSMC.h"

#include <utility>

HIDEventSystemClient::HIDEventSystemClient() : HIDEventSystemClient(defaultProviders()) {}

HIDEventSystemClient::HIDEventSystemClient(Providers providers)
    : providers_(std::move(providers)) {}

HIDEventSystemClient::Providers HIDEventSystemClient::defaultProviders() {
    const std::shared_ptr<KRSMCDevice> device = KRIOService::smcDevice();
    if (const auto simulated = std::dynamic_pointer_cast<KRSimulatedSMC>(device)) {
        return {std::make_shared<HIDProfileProvider>(simulated->profile().hidSensors)};
    }
    if (std::dynamic_pointer_cast<KRAppleSMCDriver>(device)) {
        return {std::make_shared<HIDHwmonProvider>()};
    }
    return {};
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
