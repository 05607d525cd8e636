/*
 * Checks the order, the thread and the lifetime rules of the main queue, the serial queue and the
 * weak list. Main queue blocks run only when a test drains the queue, while a serial queue runs
 * its blocks on a thread of its own. Blocks write into locals of the test, so each test lets them
 * finish before it reads or leaves those locals.
 */
#include "platform/foundation/KRMainQueue.h"
#include "platform/foundation/KRSerialQueue.h"
#include "platform/foundation/KRWeakList.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

TEST(KRMainQueue, RunsPostsFromAnotherThreadInOrderOnTheMainThread) {
    std::vector<int> order;
    // Starts true and is combined with each block's check, so a single block on another thread
    // leaves it false for good.
    std::atomic<bool> allOnMain{true};
    std::thread poster([&] {
        for (int i = 0; i < 100; ++i) {
            KRMainQueue::async([&, i] {
                allOnMain = allOnMain && KRMainQueue::isCurrent();
                order.push_back(i);
            });
        }
    });
    // Joining before the drain makes sure that all hundred blocks are already queued.
    poster.join();
    KRMainQueue::drain();
    ASSERT_EQ(order.size(), 100u);
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(order[i], i);
    }
    EXPECT_TRUE(allOnMain);
}

TEST(KRMainQueue, DelayedWorkComesDueAndAThrowingBlockDoesNotStopTheLoop) {
    std::vector<int> order;
    // Posted first but due after 30 ms, so the first drain leaves it and the order is just 1;
    // drainFor then waits long enough to add 2.
    KRMainQueue::asyncAfter(std::chrono::milliseconds(30), [&] { order.push_back(2); });
    KRMainQueue::async([] { throw std::runtime_error("boom"); });
    KRMainQueue::async([&] { order.push_back(1); });
    KRMainQueue::drain();
    EXPECT_EQ(order, std::vector<int>{1});
    KRMainQueue::drainFor(std::chrono::milliseconds(100));
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

TEST(KRSerialQueue, RunsBlocksOneAfterAnotherOnItsOwnThread) {
    std::vector<int> order;
    std::atomic<int> concurrent{0};
    std::atomic<bool> overlapped{false};
    {
        KRSerialQueue queue("test");
        // Posted before the fifty blocks but due later, so 99 must end up last.
        queue.asyncAfter(std::chrono::milliseconds(20), [&] { order.push_back(99); });
        for (int i = 0; i < 50; ++i) {
            queue.async([&, i] {
                if (++concurrent > 1) {
                    overlapped = true;
                }
                EXPECT_FALSE(KRMainQueue::isCurrent());
                order.push_back(i);
                --concurrent;
            });
        }
        bool inline_ = false;
        // The inner sync is called on the queue's own thread. It must run its block at once, as
        // waiting for its own thread would never end.
        queue.sync([&] { queue.sync([&] { inline_ = queue.isCurrent(); }); });
        EXPECT_TRUE(inline_);
        // Outlasts the 20 ms delay, so the delayed block runs before the queue goes out of scope.
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
    }
    ASSERT_EQ(order.size(), 51u);
    EXPECT_EQ(order.back(), 99);
    EXPECT_FALSE(overlapped);
}

// A block that holds the last reference to its own queue destroys the queue on the queue's own
// thread; the worker then ends without touching the queue it belonged to.
TEST(KRSerialQueue, ABlockMayHoldTheLastReferenceToItsQueue) {
    std::atomic<bool> ran{false};
    std::mutex gate;
    {
        // The block waits until this test has let go of the queue.
        std::unique_lock held(gate);
        auto queue = std::make_shared<KRSerialQueue>("last reference");
        queue->async([&gate, &ran, self = queue]() mutable {
            std::lock_guard wait(gate);
            self.reset();
            ran = true;
        });
        queue.reset();
    }
    for (int i = 0; i < 200 && !ran; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(ran);
    // The flag is set inside the block, so the worker still has to unwind after it; the pause lets
    // that happen while the test's locals exist.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

namespace {
struct Listener {
    int calls = 0;
};
} // namespace

TEST(KRWeakList, KeepsOrderRefusesDuplicatesAndForgetsDestroyedObjects) {
    KRWeakList<Listener> list;
    auto a = std::make_shared<Listener>();
    auto b = std::make_shared<Listener>();
    list.add(a);
    list.add(b);
    // Adding a again neither grows the list nor moves it from the front.
    list.add(a);
    EXPECT_EQ(list.size(), 2u);
    EXPECT_EQ(list.snapshot().front(), a);
    // The list does not keep b alive, so the next pass visits a alone and the size falls to one.
    b.reset();
    list.forEach([](Listener& l) { ++l.calls; });
    EXPECT_EQ(a->calls, 1);
    EXPECT_EQ(list.size(), 1u);
    list.remove(a.get());
    EXPECT_TRUE(list.empty());
}
