#pragma once

#include <QtCore/QString>

#include <functional>
#include <memory>

// A repeating timer whose handler runs on a worker thread of its own, so two ticks of one timer
// never overlap while ticks of different timers may run at the same time. Ticks are measured on
// the monotonic clock; when a handler runs past one or more ticks, those ticks are merged into
// the next one that is still ahead, keeping the phase. A synchronised start delays the first
// tick so that ticks fall on whole multiples of the interval counted from the helper's start.
//
// start() and stop() are called from the main thread. stop() waits for a handler that is running
// on the worker, so no tick runs once it returns; called from inside the handler it only cancels.
// A handler must therefore never wait for the thread that stops its timer.
class KRMonitorTimer {
public:
    using Handler = std::function<void()>;
    // Seconds since 1970.
    using WallClock = std::function<double()>;
    // The helper's start in whole seconds since 1970; 0 while no helper runs.
    using SyncStartTimeSource = std::function<qint64()>;

    KRMonitorTimer();
    ~KRMonitorTimer();

    KRMonitorTimer(const KRMonitorTimer&) = delete;
    KRMonitorTimer& operator=(const KRMonitorTimer&) = delete;

    const QString& identifier() const { return identifier_; }
    void setIdentifier(const QString& identifier) { identifier_ = identifier; }
    // Seconds between ticks.
    double interval() const { return interval_; }
    void setInterval(double seconds) { interval_ = seconds; }
    // Seconds before the first tick of a start; 0 after creation.
    double delay() const { return delay_; }
    void setDelay(double seconds) { delay_ = seconds; }
    void setHandler(Handler handler) { handler_ = std::move(handler); }

    // Where a synchronised start reads the helper's start time; without one it reads 0.
    void setSyncStartTimeSource(SyncStartTimeSource source) { syncStartTime_ = std::move(source); }
    void setWallClock(WallClock clock) { wallClock_ = std::move(clock); }

    // (Re)starts the timer; an interval of 0 or less does nothing and leaves a running timer
    // running. With `sync` the delay is recomputed from the helper's start time, otherwise the
    // stored delay is used.
    void start(bool sync);
    // Cancels the running timer, if any.
    void stop();
    bool isRunning() const;

    // The delay that puts the first tick on a whole multiple of the interval counted from the
    // sync start time. No alignment (0) without a start time, for a start time in the future or
    // for an interval below one second.
    static double alignedDelay(double now, qint64 syncStartTime, double interval);

private:
    struct Worker;

    QString identifier_;
    double interval_ = 0;
    double delay_ = 0;
    Handler handler_;
    SyncStartTimeSource syncStartTime_;
    WallClock wallClock_;
    std::shared_ptr<Worker> worker_;
};
