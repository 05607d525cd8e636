#pragma once

#include "platform/notify/KRUserNotificationAction.h"

#include <QtCore/QList>
#include <QtCore/QString>

// A kind of notification and the actions every notification of that kind offers.
struct KRUserNotificationCategory {
    QString identifier;
    QList<KRUserNotificationAction> actions;
};
