#include "platform/foundation/KRSerialQueue.h"

#include <algorithm>
#include <cstdio>
#include <exception>

KRSerialQueue::KRSerialQueue(std::string label) : label_(std::move(label)) {
    thread_ = std::thread([this] { run(); });
}

KRSerialQueue::~KRSerialQueue() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) {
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
        std::lock_guard lock(mutex_);
        Item item{std::chrono::steady_clock::now() + delay, nextOrder_++, std::move(block)};
        // Kept sorted by due time, then by posting order, so equal times stay FIFO.
        auto at =
            std::upper_bound(items_.begin(), items_.end(), item, [](const Item& a, const Item& b) {
                return a.due < b.due || (a.due == b.due && a.order < b.order);
            });
        items_.insert(at, std::move(item));
    }
    wake_.notify_all();
}

void KRSerialQueue::sync(const Block& block) {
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

void KRSerialQueue::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        if (items_.empty()) {
            if (stopping_) {
                return;
            }
            wake_.wait(lock);
            continue;
        }
        const auto now = std::chrono::steady_clock::now();
        // At shutdown delayed blocks are dropped; blocks already due still run.
        if (items_.front().due > now) {
            if (stopping_) {
                items_.clear();
                return;
            }
            wake_.wait_until(lock, items_.front().due);
            continue;
        }
        Block block = std::move(items_.front().block);
        items_.pop_front();
        lock.unlock();
        try {
            block();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "Kelvara: uncaught exception on queue %s: %s\n", label_.c_str(),
                         e.what());
        } catch (...) {
            std::fprintf(stderr, "Kelvara: uncaught exception on queue %s\n", label_.c_str());
        }
        lock.lock();
    }
}
