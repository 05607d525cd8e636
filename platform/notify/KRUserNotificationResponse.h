#pragma once

#include "platform/notify/KRUserNotification.h"

#include <QtCore/QString>

// The user's answer to a notification: one of its category's actions, or the default action
// (the notification itself clicked).
struct KRUserNotificationResponse {
    KRUserNotification notification;
    QString actionIdentifier;
};
