#pragma once

#include <QtCore/QSizeF>
#include <QtCore/QString>

#include <cstdint>

enum KRDeviceFamily : std::int64_t {
    KRDeviceFamilyUnknown = 0,
    KRDeviceFamilyMacBook = 1,
    KRDeviceFamilyMacBookPro = 2,
    KRDeviceFamilyMacBookAir = 3,
    KRDeviceFamilyIMac = 4,
    KRDeviceFamilyIMacPro = 5,
    KRDeviceFamilyMacPro = 6,
    KRDeviceFamilyMacMini = 7,
    KRDeviceFamilyXserve = 8,
    KRDeviceFamilyMacStudio = 9,
};

// The model part of the machine description.
struct KRDeviceModelInfo {
    QString modelId;
    QString modelNumber;
    QString name;
    std::int64_t year = 0;
    KRDeviceFamily family = KRDeviceFamilyUnknown;
    QSizeF displayResolution;
    QString serial;
    // 0 little-endian, 1 big-endian, 2 anything else.
    std::int64_t endianness = 0;

    // The name of the family's image in the application's resources.
    QString familyIcon() const;
    // Models from 2018 on carry the T2 chip (Apple Silicon included).
    bool isT2ChipSupport() const { return year >= 2018; }

    static KRDeviceModelInfo objectWithName(const QString& name, std::int64_t year,
                                            KRDeviceFamily family);
};
