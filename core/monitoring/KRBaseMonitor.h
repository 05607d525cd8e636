#pragma once

#include "core/monitoring/KRBaseMonitorDelegate.h"
#include "platform/foundation/KRWeakList.h"

#include <functional>
#include <memory>
#include <vector>

// Base of the monitors: a weak, ordered, duplicate-free delegate list and the life-cycle
// operations, which do nothing here. Delegates are added and called on the main thread.
class KRBaseMonitor {
public:
    KRBaseMonitor() = default;
    virtual ~KRBaseMonitor() = default;

    KRBaseMonitor(const KRBaseMonitor&) = delete;
    KRBaseMonitor& operator=(const KRBaseMonitor&) = delete;

    // Ignored for null or for an object already among the live delegates. There is no removal:
    // a delegate leaves the list by going away.
    void addDelegate(const std::shared_ptr<KRBaseMonitorDelegate>& delegate);

    virtual void setup() {}
    virtual void start() {}
    virtual void stop() {}

    // The live delegates, in the order they were added.
    std::vector<std::shared_ptr<KRBaseMonitorDelegate>> delegates() const;

protected:
    // Calls every live delegate that implements the given interface, in the order added.
    template <typename Delegate>
    void forEachDelegate(const std::function<void(Delegate&)>& call) const {
        for (const auto& delegate : delegates_.snapshot()) {
            if (auto* target = dynamic_cast<Delegate*>(delegate.get())) {
                call(*target);
            }
        }
    }

private:
    KRWeakList<KRBaseMonitorDelegate> delegates_;
};
