#pragma once

#include <QtCore/QString>
#include <QtCore/QVariantMap>

// Posts distributed notifications that always carry the sender's app mode as "appMode".
class KRNotificationUtils {
public:
    static constexpr const char* appModeKey = "appMode";

    static void postGlobalNotification(const QString& name);
    // Queues the post on the main queue and returns at once: posts queued from one thread leave
    // in that order, after the main-queue work that is running.
    static void postGlobalNotification(const QString& name, const QVariantMap& userInfo);
};
