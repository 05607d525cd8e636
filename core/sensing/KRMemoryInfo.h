#pragma once

#include <QtCore/QString>

// The installed memory as text for people ("16 GB").
struct KRMemoryInfo {
    QString physicalMemory;
};
