#pragma once

#include "platform/notify/KRUserNotificationRequest.h"

#include <QtCore/QDateTime>

// A request the notification server accepted, and when.
struct KRUserNotification {
    KRUserNotificationRequest request;
    QDateTime date;
};
