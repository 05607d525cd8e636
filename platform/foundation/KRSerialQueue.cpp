/*
 * Runs blocks one at a time on a worker thread that takes them from a list sorted by due time.
 * async is asyncAfter without a delay, and sync posts a block and waits for its signal. The mutex
 * in the shared state guards the list and the stop flag; the worker releases it while a block
 * runs, so a block can post to its own queue.
 */
#include "platform/foundation/KRSerialQueue.h"

#include <algorithm>
#include <cstdio>
#include <exception>

KRSerialQueue::KRSerialQueue(std::string label) : state_(std::make_shared<State>()) {
    state_->label = std::move(label);
    // The label is set before the thread starts, because the worker reads it without the lock.
    thread_ = std::thread([state = state_] { run(state); });
}

KRSerialQueue::~KRSerialQueue() {
    {
        std::lock_guard lock(state_->mutex);
        state_->stopping = true;
    }
    state_->wake.notify_all();
    if (thread_.joinable()) {
        // A thread cannot join itself, so here the worker is let go and ends when run returns.
        if (thread_.get_id() == std::this_thread::get_id()) {
            thread_.detach();
        } else {
            thread_.join();
        }
    }
}

void KRSerialQueue::async(Block block) {
    asyncAfter(std::chrono::milliseconds(0), std::move(block));
}

void KRSerialQueue::asyncAfter(std::chrono::milliseconds delay, Block block) {
    if (!block) {
        return;
    }
    {
        std::lock_guard lock(state_->mutex);
        auto& items = state_->items;
        Item item{std::chrono::steady_clock::now() + delay, state_->nextOrder++, std::move(block)};
        // Kept sorted by due time, then by posting order, so equal times stay FIFO.
        auto at =
            std::upper_bound(items.begin(), items.end(), item, [](const Item& a, const Item& b) {
                // With items due at 10, 10 and 20 ms, a new one due at 10 goes third, ahead of the
                // 20.
                return a.due < b.due || (a.due == b.due && a.order < b.order);
            });
        items.insert(at, std::move(item));
    }
    state_->wake.notify_all();
}

void KRSerialQueue::sync(const Block& block) {
    // Posting and then waiting on the worker itself would deadlock.
    if (isCurrent()) {
        block();
        return;
    }
    std::mutex doneMutex;
    std::condition_variable doneSignal;
    bool finished = false;
    async([&] {
        block();
        std::lock_guard lock(doneMutex);
        finished = true;
        doneSignal.notify_one();
    });
    std::unique_lock lock(doneMutex);
    doneSignal.wait(lock, [&] { return finished; });
}

bool KRSerialQueue::isCurrent() const {
    return std::this_thread::get_id() == thread_.get_id();
}

void KRSerialQueue::run(const std::shared_ptr<State>& state) {
    std::unique_lock lock(state->mutex);
    auto& items = state->items;
    for (;;) {
        if (items.empty()) {
            if (state->stopping) {
                return;
            }
            // Needs no predicate: after any wake-up the loop checks the list and the flag again.
            state->wake.wait(lock);
            continue;
        }
        const auto now = std::chrono::steady_clock::now();
        // At shutdown delayed blocks are dropped; blocks already due still run.
        if (items.front().due > now) {
            // The list is sorted, so nothing behind the front is due either.
            if (state->stopping) {
                items.clear();
                return;
            }
            // A new block also ends this wait, so one that is due earlier becomes the front in
            // time.
            state->wake.wait_until(lock, items.front().due);
            continue;
        }
        Block block = std::move(items.front().block);
        items.pop_front();
        lock.unlock();
        try {
            block();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "Kelvara: uncaught exception on queue %s: %s\n",
                         state->label.c_str(), e.what());
        } catch (...) {
            std::fprintf(stderr, "Kelvara: uncaught exception on queue %s\n", state->label.c_str());
        }
        // Its captures may hold the last reference to the queue: they go before the lock is
        // taken again, and the worker touches only the shared state.
        block = nullptr;
        lock.lock();
    }
}
