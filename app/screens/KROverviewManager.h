#pragma once

#include "app/screens/KROverviewItem.h"

#include <QtCore/QString>

#include <cstdint>
#include <vector>

class KRSystemDevice;

// Turns the machine description into the dashboard's facts. Holds no state; safe on any thread.
class KROverviewManager {
public:
    static KROverviewManager& shared();

    // The facts of the running machine, in the dashboard's order. The first call gathers the
    // machine description, which runs system reports and can take a second or more, so the
    // dashboard calls it off the main thread.
    std::vector<KROverviewItem> buildOverviewItems() const;
    std::vector<KROverviewItem> buildOverviewItems(KRSystemDevice& device) const;

    // The cores with the performance and efficiency counts where the machine has them
    // ("10 (8 performance, 2 efficiency)"); null when the count is not known.
    static QString coresValue(std::uint64_t coreCount, std::uint64_t pCoreCount,
                              std::uint64_t eCoreCount);
    // A size in bytes in decimal units ("500.11 GB") in the program's language.
    static QString decimalByteCount(std::int64_t bytes);

private:
    KROverviewManager() = default;
};
