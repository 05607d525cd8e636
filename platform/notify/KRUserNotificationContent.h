#pragma once

#include <QtCore/QString>
#include <QtCore/QVariantMap>

// What one user notification says. Texts are plain: the centre escapes them for a server that
// reads markup.
struct KRUserNotificationContent {
    QString title;
    // Shown as the first line of the body; null for none.
    QString subtitle;
    QString body;
    // The desktop's default notification sound, or none.
    bool sound = false;
    // Null for none; a known category adds its actions.
    QString categoryIdentifier;
    QVariantMap userInfo;
};
