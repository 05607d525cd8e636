/*
 * Chooses where HID sensor services come from on this machine and hands out those that match. The
 * choice is made once, at construction, from the SMC device, the processor architecture and the
 * device tree; the providers then stay fixed. Each copyServices call asks them anew and applies
 * the matching in force at that moment.
 */
#include "platform/iokit/HIDEventSystemClient.h"

#include "platform/iokit/HIDHwmonProvider.h"
#include "platform/iokit/HIDProfileProvider.h"
#include "platform/iokit/KRAppleSMCDriver.h"
#include "platform/iokit/KRIOService.h"
#include "platform/iokit/KRSimulatedSMC.h"

#include <filesystem>
#include <fstream>
#include <sys/utsname.h>
#include <utility>

HIDEventSystemClient::HIDEventSystemClient() : HIDEventSystemClient(defaultProviders()) {}

HIDEventSystemClient::HIDEventSystemClient(Providers providers)
    : providers_(std::move(providers)) {}

HIDEventSystemClient::Providers HIDEventSystemClient::defaultProviders() {
    utsname host{};
    // If uname fails, the empty architecture rules out the Apple arm64 case, and the choice rests
    // on the device alone.
    return providersFor(KRIOService::smcDevice(), "/", ::uname(&host) == 0 ? host.machine : "");
}

HIDEventSystemClient::Providers
HIDEventSystemClient::providersFor(const std::shared_ptr<KRSMCDevice>& device,
                                   const std::string& root, const std::string& architecture) {
    // The order of the tests sets the priority: the Intel driver rules out sensors, and real Apple
    // arm64 hardware comes before a simulated profile. A null device fails both casts.
    if (std::dynamic_pointer_cast<KRAppleSMCDriver>(device)) {
        return {};
    }
    if (isAppleArmMachine(root, architecture)) {
        return {
            std::make_shared<HIDHwmonProvider>(std::filesystem::path(root) / "sys/class/hwmon")};
    }
    if (const auto simulated = std::dynamic_pointer_cast<KRSimulatedSMC>(device)) {
        const auto& identity = simulated->profile().identity;
        const auto brand = identity.find("cpu_brand");
        if (brand != identity.end() && brand->is_string() &&
            brand->get<std::string>().rfind("Apple ", 0) == 0) {
            return {std::make_shared<HIDProfileProvider>(simulated->profile().hidSensors)};
        }
    }
    return {};
}

bool HIDEventSystemClient::isAppleArmMachine(const std::string& root,
                                             const std::string& architecture) {
    if (architecture != "aarch64" && architecture != "arm64") {
        return false;
    }
    std::ifstream file(std::filesystem::path(root) / "sys/firmware/devicetree/base/compatible",
                       std::ios::binary);
    // The property is a list of strings separated by NUL bytes, so it is read up to each NUL
    // instead of by line. A file that cannot be opened yields no entries and the answer is false.
    std::string entry;
    while (std::getline(file, entry, '\0')) {
        if (entry.rfind("apple,", 0) == 0) {
            return true;
        }
    }
    return false;
}

// A second call replaces the first matching. Before any call, all services are returned.
void HIDEventSystemClient::setMatching(std::uint32_t primaryUsagePage, std::uint32_t primaryUsage) {
    matching_ = Matching{primaryUsagePage, primaryUsage};
}

std::vector<HIDServiceClient> HIDEventSystemClient::copyServices() const {
    std::vector<HIDServiceClient> matched;
    for (const auto& provider : providers_) {
        if (!provider) {
            continue;
        }
        // The list belongs to this loop, so matching services can be moved out of it; the match is
        // tested before the move.
        for (auto& service : provider->services()) {
            if (!matching_ || (service.primaryUsagePage() == matching_->page &&
                               service.primaryUsage() == matching_->usage)) {
                matched.push_back(std::move(service));
            }
        }
    }
    return matched;
}
