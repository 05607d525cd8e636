/*
 * Maps a model's family and year to an image name, and builds a description from a name, year and
 * family, leaving the other fields at their defaults.
 */
#include "core/sensing/KRDeviceModelInfo.h"

QString KRDeviceModelInfo::familyIcon() const {
    switch (family) {
    case KRDeviceFamilyMacBookPro:
        // The year is the first one with the newer image: 2020 gives the older, 2021 the newer. An
        // unset year of 0 counts as older.
        return year < 2021 ? QStringLiteral("ico_macbookpro")
                           : QStringLiteral("ico_macbookpro_5thgen");
    case KRDeviceFamilyMacBookAir:
        return year < 2022 ? QStringLiteral("ico_macbookair")
                           : QStringLiteral("ico_macbookair_4thgen");
    case KRDeviceFamilyIMac:
        return QStringLiteral("ico_imac");
    case KRDeviceFamilyIMacPro:
        return QStringLiteral("ico_imacpro");
    case KRDeviceFamilyMacPro:
        // Matches 2019 alone; later years share the general image with earlier ones.
        return year == 2019 ? QStringLiteral("ico_macpro_2019") : QStringLiteral("ico_macpro");
    case KRDeviceFamilyMacMini:
        return QStringLiteral("ico_macmini");
    case KRDeviceFamilyMacStudio:
        return QStringLiteral("ico_macstudio");
    default:
        return QStringLiteral("ico_macbook");
    }
}

KRDeviceModelInfo KRDeviceModelInfo::objectWithName(const QString& name, std::int64_t year,
                                                    KRDeviceFamily family) {
    KRDeviceModelInfo info;
    info.name = name;
    info.year = year;
    info.family = family;
    return info;
}
