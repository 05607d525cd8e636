/*
 * Forwards delegate registration and snapshots to the weak list that holds the delegates.
 */
#include "core/monitoring/KRBaseMonitor.h"

void KRBaseMonitor::addDelegate(const std::shared_ptr<KRBaseMonitorDelegate>& delegate) {
    delegates_.add(delegate);
}

std::vector<std::shared_ptr<KRBaseMonitorDelegate>> KRBaseMonitor::delegates() const {
    return delegates_.snapshot();
}
