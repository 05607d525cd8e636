#pragma once

#include "core/sensing/KRBaseReader.h"
#include "platform/host/KRLoadAverage.h"

#include <QtCore/QString>

#include <array>
#include <optional>

// The 1-, 5- and 15-minute load averages. `read` delivers a std::array<double, 3> on the
// reading thread, or nothing when they cannot be read.
class KRCPUAverageReader : public KRBaseReader {
public:
    explicit KRCPUAverageReader(KRLoadAverage source = KRLoadAverage());

    void read() override;

    // The three numbers that end the first line of the uptime command's output (a point or a
    // comma as decimal separator); nullopt when the line does not end so.
    static std::optional<std::array<double, 3>> loadAveragesFromOutput(const QString& output);

private:
    KRLoadAverage source_;
};
