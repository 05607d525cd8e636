/*
 * Runs a handler at fixed steps on one detached thread per timer, which sleeps on a condition
 * variable until the next due time. Starting and stopping only edit the shared Worker under its
 * mutex and wake that thread, which rechecks its state after each wake. The generation number
 * changes with each start or cancellation, so the thread can tell after a handler whether its
 * schedule still stands.
 */
#include "core/monitoring/KRMonitorTimer.h"

#include <QtCore/QDateTime>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <mutex>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

Clock::duration seconds(double value) {
    return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(value));
}

} // namespace

// The worker's state is shared with its thread, so a timer destroyed from inside its own handler
// leaves the thread something valid to finish with.
struct KRMonitorTimer::Worker {
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable handlerDone;
    bool quit = false;
    bool scheduled = false;
    bool inHandler = false;
    std::uint64_t generation = 0;
    Clock::time_point due;
    Clock::duration period{};
    Handler handler;
    std::thread::id threadId;
    std::string label = "com.KRMonitorTimer.internalQueue";

    static void run(const std::shared_ptr<Worker>& worker) {
        Worker& w = *worker;
        std::unique_lock lock(w.mutex);
        while (!w.quit) {
            if (!w.scheduled) {
                w.wake.wait(lock);
                continue;
            }
            if (Clock::now() < w.due) {
                w.wake.wait_until(lock, w.due);
                continue;
            }
            const std::uint64_t generation = w.generation;
            // A copy runs, because stop() may clear the shared one as soon as the lock is
            // released.
            Handler handler = w.handler;
            w.inHandler = true;
            lock.unlock();
            runGuarded(handler, w.label);
            // Captures are released before relocking, since a captured object's destructor may
            // stop this timer and take the mutex itself.
            handler = nullptr;
            lock.lock();
            w.inHandler = false;
            w.handlerDone.notify_all();
            // If the handler restarted the timer, start() has already set due, and a further
            // period would delay its first tick.
            if (w.scheduled && w.generation == generation) {
                w.due += w.period;
                const Clock::time_point now = Clock::now();
                if (w.due <= now) {
                    // Ticks the handler ran past are merged into the next one still ahead.
                    const auto behind = (now - w.due) / w.period;
                    // With a 2 s period, a tick due at 10 and a handler ending at 15, due is first
                    // 12 and behind is 1, so 4 s more give 16, still on the even seconds.
                    w.due += w.period * (behind + 1);
                }
            }
        }
    }

    static void runGuarded(const Handler& handler, const std::string& label) {
        if (!handler) {
            return;
        }
        // An exception leaving the thread function would end the process, so it is logged and the
        // ticks go on.
        try {
            handler();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "Kelvara: uncaught exception on %s: %s\n", label.c_str(),
                         e.what());
        } catch (...) {
            std::fprintf(stderr, "Kelvara: uncaught exception on %s\n", label.c_str());
        }
    }
};

KRMonitorTimer::KRMonitorTimer() : worker_(std::make_shared<Worker>()) {
    std::thread thread([worker = worker_] { Worker::run(worker); });
    worker_->threadId = thread.get_id();
    thread.detach();
}

KRMonitorTimer::~KRMonitorTimer() {
    stop();
    {
        std::lock_guard lock(worker_->mutex);
        worker_->quit = true;
    }
    worker_->wake.notify_all();
}

void KRMonitorTimer::start(bool sync) {
    if (interval_ <= 0) {
        return;
    }
    stop();
    if (sync) {
        const double now = wallClock_ ? wallClock_() : QDateTime::currentMSecsSinceEpoch() / 1000.0;
        delay_ = alignedDelay(now, syncStartTime_ ? syncStartTime_() : 0, interval_);
    }
    {
        std::lock_guard lock(worker_->mutex);
        worker_->scheduled = true;
        ++worker_->generation;
        worker_->period = seconds(interval_);
        worker_->due = Clock::now() + seconds(delay_ > 0 ? delay_ : 0);
        // The handler is copied at each start, so a later setHandler() takes effect only at the
        // next one.
        worker_->handler = handler_;
    }
    worker_->wake.notify_all();
}

void KRMonitorTimer::stop() {
    std::unique_lock lock(worker_->mutex);
    if (worker_->scheduled) {
        worker_->scheduled = false;
        ++worker_->generation;
        worker_->handler = nullptr;
        worker_->wake.notify_all();
    }
    // The worker's own thread cannot wait here, as inHandler would not clear until the handler
    // returns.
    if (std::this_thread::get_id() != worker_->threadId) {
        worker_->handlerDone.wait(lock, [this] { return !worker_->inHandler; });
    }
}

bool KRMonitorTimer::isRunning() const {
    std::lock_guard lock(worker_->mutex);
    return worker_->scheduled;
}

double KRMonitorTimer::alignedDelay(double now, qint64 syncStartTime, double interval) {
    const auto period = static_cast<std::int64_t>(interval);
    if (syncStartTime < 1 || period < 1) {
        return 0;
    }
    // With a sync start of 1000, now at 1007.8 and an interval of 5, elapsed is 7, the remainder 2
    // and the delay 3, so the tick comes at 1010.8: the fraction of a second is not corrected.
    const double elapsedSeconds = now - static_cast<double>(syncStartTime);
    const auto elapsed = static_cast<std::int64_t>(elapsedSeconds > 0 ? elapsedSeconds : 0);
    const std::int64_t remainder = elapsed % period;
    return remainder == 0 ? 0 : static_cast<double>(period - remainder);
}
