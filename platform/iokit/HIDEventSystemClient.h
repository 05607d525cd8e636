#pragma once

#include "platform/iokit/HIDServiceClient.h"
#include "platform/iokit/HIDServiceProvider.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class KRSMCDevice;

// A client of the HID event system: it sees the services of its providers, limited by a
// matching on primary usage page and usage once one is set.
class HIDEventSystemClient {
public:
    using Providers = std::vector<std::shared_ptr<const HIDServiceProvider>>;

    // The services of this machine (see providersFor).
    HIDEventSystemClient();
    explicit HIDEventSystemClient(Providers providers);

    static Providers defaultProviders();
    // HID sensors exist on Apple Silicon only. With the applesmc driver the machine is an Intel
    // Mac, whose hardware monitors are not HID sensors: none. An Apple arm64 machine (see
    // isAppleArmMachine) shows them as hardware monitors under the root. Else a simulated Mac
    // whose profile's processor is Apple's ("Apple M1") has those of its profile; any other
    // machine none.
    static Providers providersFor(const std::shared_ptr<KRSMCDevice>& device,
                                  const std::string& root, const std::string& architecture);
    // An arm64 processor ("aarch64", as uname names it) in a machine whose device tree says it
    // is Apple's: one of its "compatible" entries under the root begins with "apple,".
    static bool isAppleArmMachine(const std::string& root, const std::string& architecture);

    void setMatching(std::uint32_t primaryUsagePage, std::uint32_t primaryUsage);

    // The matching services, in provider order.
    std::vector<HIDServiceClient> copyServices() const;

private:
    struct Matching {
        std::uint32_t page;
        std::uint32_t usage;
    };

    Providers providers_;
    std::optional<Matching> matching_;
};
