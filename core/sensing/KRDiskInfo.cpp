/*
 * Gives the disk a label, treating empty text as missing.
 */
#include "core/sensing/KRDiskInfo.h"

QString KRDiskInfo::displayName() const {
    if (!model.isEmpty()) {
        return model;
    }
    if (!name.isEmpty()) {
        return name;
    }
    return QStringLiteral("Unknown");
}
