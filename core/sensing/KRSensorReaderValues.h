#pragma once

#include "core/sensing/KRGPUInfo.h"
#include "core/sensing/KRSensor.h"

#include <QtCore/QString>

#include <memory>
#include <vector>

// The built-in catalogue of sensor names: for each known SMC key or key pattern (and, in the
// Apple Silicon build, HID product name) the name, group, processor families and average flag.
// In a pattern key "%" stands for a decimal index; in its name for a running number from 1.
// The order of the rows is the order in which the reader names sensors.
class KRSensorReaderValues {
public:
    // The SMC rows that include the processor family `platform` (0, unrecognised, keeps every
    // row), in catalogue order, with "{GPU}" in a name replaced by the dedicated graphics
    // processor's short name and in the full name by its model name. New objects on every call.
    static std::vector<std::shared_ptr<KRSensor>>
    getDefaultSMCSensors(unsigned long platform, const QString& dedicatedGPUName,
                         const QString& dedicatedGPUShortName);

    // The HID rows, for every family.
    static std::vector<std::shared_ptr<KRSensor>> getDefaultHIDSensors();

    // The model name (short model name) of the last dedicated graphics processor when the
    // machine has exactly two; null otherwise, or when that name is empty.
    static QString dedicatedGPUName(const std::vector<KRGPUInfo>& gpus);
    static QString dedicatedGPUShortName(const std::vector<KRGPUInfo>& gpus);
};
