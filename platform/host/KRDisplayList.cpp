/*
 * Lists the connectors under a DRM sysfs folder that have a screen attached and switched on. Each
 * folder name is matched against the connector pattern first, then its status and enabled files
 * are read, and the type cut from the name decides whether the screen is built in.
 */
#include "platform/host/KRDisplayList.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>

QString KRDisplayList::defaultRoot() {
    return QStringLiteral("/sys/class/drm");
}

QList<KRDisplayList::Display> KRDisplayList::activeDisplays(const QString& root) {
    // The greedy middle group runs up to the last dash and number, so "card0-HDMI-A-1" gives
    // "HDMI-A", while a bare "card0" does not match.
    static const QRegularExpression connectorName(QStringLiteral("^card\\d+-(.+)-\\d+$"));
    QList<Display> displays;
    const QStringList entries = QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& entry : entries) {
        const QRegularExpressionMatch match = connectorName.match(entry);
        if (!match.hasMatch()) {
            continue;
        }
        const QString folder = root + QLatin1Char('/') + entry;
        QFile status(folder + QStringLiteral("/status"));
        if (!status.open(QIODevice::ReadOnly) || status.readAll().trimmed() != "connected") {
            continue;
        }
        // A screen that is plugged in but switched off in the display settings shows nothing.
        QFile enabled(folder + QStringLiteral("/enabled"));
        // Only an explicit "disabled" drops the connector; one whose enabled file cannot be opened
        // stays in the list.
        if (enabled.open(QIODevice::ReadOnly) && enabled.readAll().trimmed() == "disabled") {
            continue;
        }
        const QString type = match.captured(1);
        displays.append(Display{entry, type, isBuiltInType(type)});
    }
    return displays;
}

bool KRDisplayList::isBuiltInType(const QString& type) {
    return type == QLatin1String("eDP") || type == QLatin1String("LVDS") ||
           type == QLatin1String("DSI");
}
