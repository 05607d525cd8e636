/*
 * Checks how KRMonitorTimer aligns, repeats, restarts and stops its ticks, and how KRBaseMonitor
 * keeps its delegates. The alignment tests use a fixed clock and compare exact delays, while the
 * others run real timers with short intervals. Handlers run on a worker thread, so what they share
 * with the test is atomic or locked. A test waits for expected ticks with krWaitUntil and sleeps
 * for a while to show that no further ones come.
 */
#include "core/monitoring/KRBaseMonitor.h"
#include "core/monitoring/KRMonitorTimer.h"
#include "tests/foundation/KRTestWait.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

namespace {

using namespace std::chrono_literals;

// All values are in seconds; now may carry a fraction, and a syncStart of 0 means there is no
// start time to align to.
struct DelayCase {
    double now;
    qint64 syncStart;
    double interval;
    double expected;
};

TEST(KRMonitorTimerTest, AlignedDelayPutsTicksOnMultiplesOfTheIntervalFromTheSyncStart) {
    // Elapsed time is cut to whole seconds before the remainder is taken: 1013.7 - 1000 gives 13,
    // 13 mod 5 is 3, and the delay is 5 - 3 = 2. In the last case 63 mod 60 is 3, which leaves 57.
    // A remainder of 0 gives no delay instead of a full interval.
    const DelayCase cases[] = {
        {1013.7, 1000, 5, 2},   // 13 s elapsed: 3 into the period
        {1013.7, 1000, 2, 1},   //
        {1015.0, 1000, 5, 0},   // an exact multiple ticks at once
        {1013.7, 0, 5, 0},      // no helper running
        {900.0, 1000, 5, 0},    // a start time in the future counts as no time elapsed
        {1013.7, 1000, 0.5, 0}, // below one second there is nothing to align to
        {1013.7, 1000, 0, 0},   //
        {1063.2, 1000, 60, 57}, //
    };
    for (const DelayCase& c : cases) {
        EXPECT_DOUBLE_EQ(KRMonitorTimer::alignedDelay(c.now, c.syncStart, c.interval), c.expected)
            << c.now << " " << c.syncStart << " " << c.interval;
    }
}

TEST(KRMonitorTimerTest, SynchronisedStartComputesTheDelayAndAPlainStartKeepsIt) {
    KRMonitorTimer timer;
    timer.setInterval(5);
    timer.setWallClock([] { return 1013.7; });
    timer.setSyncStartTimeSource([] { return qint64(1000); });
    EXPECT_EQ(timer.delay(), 0);
    timer.start(true);
    EXPECT_DOUBLE_EQ(timer.delay(), 2);
    EXPECT_TRUE(timer.isRunning());

    // With a start time of 0 an aligned start would compute 0. The plain start must therefore keep
    // the earlier 2, and the aligned start after it must replace it.
    timer.setSyncStartTimeSource([] { return qint64(0); });
    timer.start(false);
    EXPECT_DOUBLE_EQ(timer.delay(), 2);
    timer.start(true);
    EXPECT_EQ(timer.delay(), 0);
    timer.stop();
    EXPECT_FALSE(timer.isRunning());
}

TEST(KRMonitorTimerTest, TicksRunOnOneWorkerThreadWithoutOverlapUntilStopped) {
    KRMonitorTimer timer;
    std::mutex mutex;
    std::set<std::thread::id> threads;
    std::atomic<int> inside{0};
    std::atomic<bool> overlapped{false};
    std::atomic<int> ticks{0};
    timer.setInterval(0.05);
    timer.setHandler([&] {
        // Counts the handlers running at this moment; a previous value other than 0 means that two
        // ticks overlap.
        if (inside.fetch_add(1) != 0) {
            overlapped = true;
        }
        {
            std::lock_guard lock(mutex);
            threads.insert(std::this_thread::get_id());
        }
        // Every other tick runs past the next one.
        if (ticks.fetch_add(1) % 2 == 0) {
            std::this_thread::sleep_for(70ms);
        }
        inside.fetch_sub(1);
    });
    timer.start(false);
    ASSERT_TRUE(krWaitUntil([&] { return ticks.load() >= 6; }));
    timer.stop();
    const int stoppedAt = ticks.load();
    // Four intervals long: a tick still pending after stop() would raise the count.
    std::this_thread::sleep_for(200ms);

    EXPECT_EQ(ticks.load(), stoppedAt);
    EXPECT_FALSE(overlapped.load());
    std::lock_guard lock(mutex);
    ASSERT_EQ(threads.size(), 1U);
    EXPECT_NE(*threads.begin(), std::this_thread::get_id());
}

TEST(KRMonitorTimerTest, ANewStartReplacesTheRunningOne) {
    KRMonitorTimer timer;
    std::atomic<int> ticks{0};
    // With 30 s between ticks one start can tick once during the test, after its 0.1 s delay. A
    // count above 1 would mean that an earlier start had survived.
    timer.setInterval(30);
    timer.setDelay(0.1);
    timer.setHandler([&] { ++ticks; });
    timer.start(false);
    timer.start(false);
    timer.start(false);
    ASSERT_TRUE(krWaitUntil([&] { return ticks.load() >= 1; }));
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(ticks.load(), 1);
}

TEST(KRMonitorTimerTest, AnIntervalOfZeroLeavesTheRunningTimerAlone) {
    KRMonitorTimer timer;
    std::atomic<int> ticks{0};
    timer.setInterval(0.02);
    timer.setHandler([&] { ++ticks; });
    timer.start(false);
    // Starting with an interval of 0 neither stops nor replaces the running timer, which goes on
    // ticking every 0.02 s.
    timer.setInterval(0);
    timer.start(false);
    EXPECT_TRUE(timer.isRunning());
    EXPECT_TRUE(krWaitUntil([&] { return ticks.load() >= 3; }));
}

TEST(KRMonitorTimerTest, StoppingOrDestroyingFromInsideTheHandlerDoesNotDeadlock) {
    auto timer = std::make_shared<KRMonitorTimer>();
    std::atomic<int> ticks{0};
    timer->setInterval(0.02);
    // Captures a raw pointer because the timer owns its handler; a shared pointer here would make
    // the timer keep itself alive.
    timer->setHandler([&ticks, raw = timer.get()] {
        ++ticks;
        raw->stop();
    });
    timer->start(false);
    ASSERT_TRUE(krWaitUntil([&] { return ticks.load() == 1 && !timer->isRunning(); }));
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(ticks.load(), 1);

    // The handler drops the last owner of its own timer.
    std::atomic<bool> destroyed{false};
    // The handler holds the outer pointer, which holds the timer, which holds the handler. This
    // ring keeps the timer alive without the test and is broken when the handler moves the inner
    // pointer out.
    auto owner =
        std::make_shared<std::shared_ptr<KRMonitorTimer>>(std::make_shared<KRMonitorTimer>());
    (*owner)->setInterval(0.02);
    (*owner)->setDelay(0.05);
    (*owner)->setHandler([owner, &destroyed] {
        if (auto last = std::move(*owner)) {
            // Destroys the timer on its own worker thread, where waiting for that thread to end
            // would never return.
            last.reset();
            destroyed = true;
        }
    });
    // A second owner is needed to call start(). It is dropped within the 0.05 s delay, so the
    // handler then holds the last reference.
    std::shared_ptr<KRMonitorTimer> started = *owner;
    started->start(false);
    started.reset();
    EXPECT_TRUE(krWaitUntil([&] { return destroyed.load(); }));
}

class Recorder : public KRBaseMonitorDelegate {};

TEST(KRBaseMonitorTest, DelegatesAreWeakOrderedAndFreeOfDuplicates) {
    KRBaseMonitor monitor;
    auto first = std::make_shared<Recorder>();
    auto second = std::make_shared<Recorder>();
    auto third = std::make_shared<Recorder>();
    monitor.addDelegate(first);
    monitor.addDelegate(nullptr);
    monitor.addDelegate(second);
    // Adding a delegate again neither repeats it nor moves it behind the others.
    monitor.addDelegate(first);
    monitor.addDelegate(third);
    // The monitor holds weak references, so a delegate that has gone drops out of the list without
    // being removed. The null one was ignored as well, which leaves first and third.
    second.reset();

    const auto delegates = monitor.delegates();
    ASSERT_EQ(delegates.size(), 2U);
    EXPECT_EQ(delegates[0], first);
    EXPECT_EQ(delegates[1], third);
}

} // namespace
