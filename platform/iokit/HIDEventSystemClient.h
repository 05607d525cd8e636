#pragma once

#include "platform/iokit/HIDServiceClient.h"
#include "platform/iokit/HIDServiceProvider.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

// A client of the HID event system: it sees the services of its providers, limited by a
// matching on primary usage page and usage once one is set.
class HIDEventSystemClient {
public:
    using Providers = std::vector<std::shared_ptr<const HIDServiceProvider>>;

    // The services of the machine whose SMC is in use: a simulated Mac's are in its profile; a
    // Mac running Linux shows them as hardware monitors; any other SMC stand-in has none.
    HIDEventSystemClient();
    explicit HIDEventSystemClient(Providers providers);

    static Providers defaultProviders();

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
