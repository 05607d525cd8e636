#pragma once

#include "platform/host/KRHostSource.h"

#include <QtCore/QString>

#include <cstdint>
#include <optional>
#include <vector>

// The display-class devices on the PCI bus (/sys/bus/pci/devices), named from the pci.ids
// database where it is installed. A simulated Mac's profile lists its graphics instead.
class KRPCIDevices {
public:
    struct Display {
        QString vendor;
        // The device's model as the registry shows it, vendor first ("AMD Radeon Pro 5500M").
        QString model;
        std::int64_t cores = 0;
        QString vram;
    };

    explicit KRPCIDevices(KRHostSource source = KRHostSource::current());

    // nullopt when the bus cannot be listed; an empty list when it has no display device.
    std::optional<std::vector<Display>> displays() const;

private:
    QString databasePath() const;

    KRHostSource source_;
};
