#pragma once

#include <QtCore/QString>

#include <cstdint>

// One fact of the dashboard: its title and its value (a null value shows "--").
struct KROverviewItem {
    QString title;
    QString value;
    // Not set by the overview manager.
    std::uint64_t type = 0;

    bool operator==(const KROverviewItem&) const = default;
};
