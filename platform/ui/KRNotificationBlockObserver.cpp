/*
 * Ties a handler's registration with the distributed notification center to the life of an object:
 * observe registers it, the destructor takes it out, and a notification in between goes to the
 * handler without its name.
 */
#include "platform/ui/KRNotificationBlockObserver.h"

std::shared_ptr<KRNotificationBlockObserver>
KRNotificationBlockObserver::observe(const QString& name, Handler handler) {
    // The constructor is private, so std::make_shared could not reach it.
    std::shared_ptr<KRNotificationBlockObserver> observer(
        new KRNotificationBlockObserver(std::move(handler)));
    KRDistributedNotificationCenter::defaultCenter().addObserver(observer, name);
    return observer;
}

KRNotificationBlockObserver::~KRNotificationBlockObserver() {
    // Without an existing center there is nothing to unregister from.
    if (auto* center = KRDistributedNotificationCenter::existingCenter()) {
        center->removeObserver(this);
    }
}

void KRNotificationBlockObserver::distributedNotificationReceived(const QString&,
                                                                  const QVariantMap& userInfo) {
    // Calling an empty std::function would throw.
    if (handler_) {
        handler_(userInfo);
    }
}
