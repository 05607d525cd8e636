#pragma once

#include <QtCore/QString>

// A button of a notification: its identifier comes back in the response when the user chooses it.
struct KRUserNotificationAction {
    QString identifier;
    QString title;
};
