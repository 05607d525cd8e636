/*
 * Translates version numbers into release names and text, using fixed tables that need a new case
 * for each further release.
 */
#include "core/sensing/KROSInfo.h"

QString KROSInfo::name() const {
    // Under major 10 the minor number picks the name, so 10.15 is Catalina; from 11 on the minor
    // is ignored, so 14.5 is Sonoma.
    if (version.major == 10) {
        switch (version.minor) {
        case 13:
            return QStringLiteral("High Sierra");
        case 14:
            return QStringLiteral("Mojave");
        case 15:
            return QStringLiteral("Catalina");
        default:
            return QStringLiteral("Unknown");
        }
    }
    switch (version.major) {
    case 11:
        return QStringLiteral("Big Sur");
    case 12:
        return QStringLiteral("Monterey");
    case 13:
        return QStringLiteral("Ventura");
    case 14:
        return QStringLiteral("Sonoma");
    case 15:
        return QStringLiteral("Sequoia");
    default:
        return QStringLiteral("Unknown");
    }
}

QString KROSInfo::versionString() const {
    return QStringLiteral("%1.%2.%3").arg(version.major).arg(version.minor).arg(version.patch);
}
