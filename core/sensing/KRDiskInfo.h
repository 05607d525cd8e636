#pragma once

#include <QtCore/QString>

#include <cstdint>

// The boot disk part of the machine description.
struct KRDiskInfo {
    QString name;
    QString model;
    std::int64_t size = 0;

    // The model, else the name, else "Unknown".
    QString displayName() const;
};
