#pragma once

#include <QtCore/QString>

#include <cstdint>

// One graphics processor of the machine description.
struct KRGPUInfo {
    QString modelName;
    // "NVIDIA", "AMD" or "Radeon" for a dedicated processor; the model on Apple Silicon.
    QString shortModelName;
    bool isDedicated = false;
    QString vendor;
    QString vram;
    std::int64_t cores = 0;
};
