/*
 * Declares an observer made through a factory that answers a shared pointer, with the handler kept
 * inside.
 */
#pragma once

#include "platform/foundation/KRDistributedNotificationCenter.h"

#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <functional>
#include <memory>

// A distributed-notification observer that runs a handler, registered for as long as the
// returned object lives.
class KRNotificationBlockObserver : public KRDistributedNotificationObserver {
public:
    using Handler = std::function<void(const QVariantMap& userInfo)>;

    // The destructor unregisters, so the caller holds the result for as long as it wants
    // notifications; nodiscard warns when the result is dropped.
    [[nodiscard]] static std::shared_ptr<KRNotificationBlockObserver> observe(const QString& name,
                                                                              Handler handler);
    ~KRNotificationBlockObserver() override;

    void distributedNotificationReceived(const QString& name, const QVariantMap& userInfo) override;

private:
    // Private, so that creation goes through observe, which also registers.
    explicit KRNotificationBlockObserver(Handler handler) : handler_(std::move(handler)) {}

    Handler handler_;
};
