#pragma once

#include <QtCore/QString>

// What the desktop's notification server offers now. There is no per-application consent on a
// freedesktop desktop: notifications are authorised while a server answers.
struct KRUserNotificationSettings {
    enum AuthorizationStatus : unsigned {
        AuthorizationNotDetermined = 0,
        AuthorizationDenied = 1,
        AuthorizationAuthorized = 2,
    };

    AuthorizationStatus authorizationStatus = AuthorizationNotDetermined;
    bool alertEnabled = false;
    bool soundEnabled = false;
    bool actionsSupported = false;
    bool bodyMarkupSupported = false;
    // The server's own name ("dunst"), null without a server.
    QString serverName;
};
