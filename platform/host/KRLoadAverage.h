#pragma once

#include "platform/host/KRHostSource.h"

#include <QtCore/QByteArray>
#include <QtCore/QDateTime>

#include <optional>

// The load averages and the time since boot, from /proc/loadavg and /proc/uptime, as one line
// in the uptime command's form: "14:05  up 3 days,  2:14, load averages: 1.52 1.38 1.20".
class KRLoadAverage {
public:
    explicit KRLoadAverage(KRHostSource source = KRHostSource::current());

    // nullopt when the load averages cannot be read.
    std::optional<QByteArray> uptimeLine(const QDateTime& now = QDateTime::currentDateTime()) const;

private:
    KRHostSource source_;
};
