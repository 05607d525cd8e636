#pragma once

#include <QtCore/QList>
#include <QtCore/QString>

// The active displays: DRM connectors in sysfs (`<root>/cardN-<type>-<index>/`) whose status is
// "connected" and that are not disabled. The root is a parameter so tests read fixture trees.
class KRDisplayList {
public:
    struct Display {
        QString connector; // e.g. "card0-eDP-1"
        QString type;      // e.g. "eDP", "HDMI-A", "DP"
        bool builtIn = false;
    };

    static QString defaultRoot();

    // Connected displays in connector-name order; empty when the root cannot be read.
    static QList<Display> activeDisplays(const QString& root = defaultRoot());

    // Panels wired into the machine itself: embedded DisplayPort, LVDS and DSI.
    static bool isBuiltInType(const QString& type);
};
