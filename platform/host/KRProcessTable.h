#pragma once

#include "platform/host/KRHostSource.h"

#include <QtCore/QByteArray>

#include <cstdint>
#include <mutex>
#include <unordered_map>

// The running processes with their recent processor use, from /proc. Each listing measures the
// processor time every process used since the previous listing of this table, so the share is
// what the process does now, not its average over its whole life; a process the table has not
// seen before (every process at the first listing) is measured over its life so far.
class KRProcessTable {
public:
    explicit KRProcessTable(KRHostSource source = KRHostSource::current());

    // The listing in the process-status command's text form: a title line "  PID  %CPU COMM",
    // then one line per process (pid, share in percent with one decimal where 100 is one busy
    // processor, executable name), busiest first. Empty when /proc cannot be read.
    QByteArray listing();

private:
    struct Sample {
        std::uint64_t startTicks = 0;
        std::uint64_t cpuTicks = 0;
    };

    KRHostSource source_;
    double ticksPerSecond_;
    std::mutex mutex_;
    std::unordered_map<long, Sample> previous_;
    double previousUptime_ = -1;
};
