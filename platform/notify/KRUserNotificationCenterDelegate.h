#pragma once

#include "platform/notify/KRUserNotification.h"
#include "platform/notify/KRUserNotificationResponse.h"

#include <functional>

class KRUserNotificationCenter;

// Told on the main thread. Without a delegate, a notification added while the application is
// frontmost is not shown, and responses go unanswered.
class KRUserNotificationCenterDelegate {
public:
    virtual ~KRUserNotificationCenterDelegate() = default;

    // While the application is frontmost: how to present the notification (presentation options
    // of KRUserNotificationCenter); 0 shows nothing.
    virtual void
    userNotificationCenterWillPresentNotification(KRUserNotificationCenter&,
                                                  const KRUserNotification&,
                                                  const std::function<void(unsigned)>& completion) {
        completion(0);
    }

    // The user chose an action of a notification; the completion says the response is handled.
    virtual void
    userNotificationCenterDidReceiveNotificationResponse(KRUserNotificationCenter&,
                                                         const KRUserNotificationResponse&,
                                                         const std::function<void()>& completion) {
        completion();
    }
};
