#pragma once

#include <QtCore/QDateTime>

#include <memory>

class KRCPUMonitor;

// A processor monitor of the gallery's own, without timers, and a minute of calm, repeatable
// load readings to play into it on a clock that ends now; the busiest processes and the load
// averages are this machine's, read when the monitor starts.
class KRCPULoadHistory {
public:
    static constexpr int kHistorySeconds = 60;
    static constexpr int kReadingSeconds = 2;

    KRCPULoadHistory();

    const std::shared_ptr<KRCPUMonitor>& monitor() const { return monitor_; }
    // Hands the monitor the minute of readings, each followed by the main queue's work.
    void play();

private:
    struct Clock {
        QDateTime now;
    };

    std::shared_ptr<Clock> clock_;
    std::shared_ptr<KRCPUMonitor> monitor_;
};
