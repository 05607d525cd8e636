/*
 * Routes events to the handler registered for their class and identifier, and keeps those that
 * have none until one is set. Both dispatch() and setEventHandler() post to the main queue, where
 * deliver() looks the handler up. The mutex guards the handlers and the pending events.
 */
#include "platform/foundation/KRAppleEventManager.h"

#include "platform/foundation/KRMainQueue.h"
#include "platform/process/KRSharedInstance.h"

#include <vector>

KRAppleEventManager& KRAppleEventManager::shared() {
    static KRSharedInstance<KRAppleEventManager> manager(
        [] { return std::make_shared<KRAppleEventManager>(); });
    return *manager.get();
}

void KRAppleEventManager::setEventHandler(const QString& eventClass, const QString& eventID,
                                          Handler handler) {
    // Matching events are moved out under the lock and posted after it is released. Each goes
    // through deliver() again, so if the handler is removed before then, the event returns to the
    // pending ones.
    std::vector<KRAppleEvent> waiting;
    {
        std::lock_guard lock(mutex_);
        handlers_[{eventClass, eventID}] = std::move(handler);
        for (auto it = pending_.begin(); it != pending_.end();) {
            if (it->eventClass == eventClass && it->eventID == eventID) {
                waiting.push_back(std::move(*it));
                it = pending_.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (KRAppleEvent& event : waiting) {
        KRMainQueue::async([this, event = std::move(event)] { deliver(event); });
    }
}

void KRAppleEventManager::removeEventHandler(const QString& eventClass, const QString& eventID) {
    std::lock_guard lock(mutex_);
    handlers_.erase({eventClass, eventID});
}

void KRAppleEventManager::dispatch(KRAppleEvent event) {
    KRMainQueue::async([this, event = std::move(event)] { deliver(event); });
}

void KRAppleEventManager::deliver(const KRAppleEvent& event) {
    Handler handler;
    {
        std::lock_guard lock(mutex_);
        const auto found = handlers_.find({event.eventClass, event.eventID});
        if (found == handlers_.end()) {
            // When the queue is full, the oldest event is dropped to make room for the new one.
            if (pending_.size() >= kPendingLimit) {
                pending_.pop_front();
            }
            pending_.push_back(event);
            return;
        }
        // Copied so that it runs without the lock: a handler may then set or remove handlers
        // itself without deadlocking.
        handler = found->second;
    }
    handler(event);
}

std::size_t KRAppleEventManager::pendingCount() const {
    std::lock_guard lock(mutex_);
    return pending_.size();
}
