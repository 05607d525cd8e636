#pragma once

#include "platform/notify/KRUserNotificationContent.h"

#include <QtCore/QString>

// A notification to show at once, under an identifier of the caller's choosing.
struct KRUserNotificationRequest {
    QString identifier;
    KRUserNotificationContent content;
};
