/*
 * Delivers named notifications synchronously, on the posting thread, to the handlers registered
 * under that exact name. The list refers to handlers weakly and the token from addObserver() keeps
 * one alive, so a registration lasts as long as its token. The mutex guards the list, not the
 * handler calls.
 */
#include "platform/ui/KRLocalNotificationCenter.h"
#include "platform/process/KRSharedInstance.h"

#include <algorithm>
#include <cstdio>
#include <exception>

KRLocalNotificationCenter& KRLocalNotificationCenter::defaultCenter() {
    static KRSharedInstance<KRLocalNotificationCenter> center(
        [] { return std::make_shared<KRLocalNotificationCenter>(); });
    return *center.get();
}

KRLocalNotificationCenter::Token KRLocalNotificationCenter::addObserver(const QString& name,
                                                                        Handler handler) {
    auto shared = std::make_shared<Handler>(std::move(handler));
    std::lock_guard lock(mutex_);
    // Expired entries are swept out here; posting merely skips them.
    registrations_.erase(std::remove_if(registrations_.begin(), registrations_.end(),
                                        [](const Registration& r) { return r.handler.expired(); }),
                         registrations_.end());
    registrations_.push_back({name, shared});
    return shared;
}

void KRLocalNotificationCenter::postNotification(const QString& name, const QVariantMap& userInfo) {
    std::vector<std::shared_ptr<Handler>> handlers;
    {
        // Strong references are gathered under the lock and called after it is released, so a
        // handler may add observers or post again. One whose token is dropped meanwhile still gets
        // this notification.
        std::lock_guard lock(mutex_);
        for (const Registration& r : registrations_) {
            if (r.name == name) {
                if (auto live = r.handler.lock()) {
                    handlers.push_back(std::move(live));
                }
            }
        }
    }
    for (const auto& handler : handlers) {
        // Caught per handler, so one that throws neither stops the later ones nor reaches the
        // poster.
        try {
            (*handler)(name, userInfo);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "Kelvara: observer of %s failed: %s\n", qPrintable(name),
                         e.what());
        } catch (...) {
            std::fprintf(stderr, "Kelvara: observer of %s failed\n", qPrintable(name));
        }
    }
}
