#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

// A serial queue: one worker thread of its own that runs blocks one after another, in the order
// they were posted. The destructor lets queued blocks finish and joins the thread.
class KRSerialQueue {
public:
    using Block = std::function<void()>;

    explicit KRSerialQueue(std::string label);
    ~KRSerialQueue();

    KRSerialQueue(const KRSerialQueue&) = delete;
    KRSerialQueue& operator=(const KRSerialQueue&) = delete;

    void async(Block block);
    void asyncAfter(std::chrono::milliseconds delay, Block block);
    // Waits for the block; runs it inline when called from this queue's own thread.
    void sync(const Block& block);

    bool isCurrent() const;
    const std::string& label() const { return label_; }

private:
    struct Item {
        std::chrono::steady_clock::time_point due;
        unsigned long long order;
        Block block;
    };

    void run();

    std::string label_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Item> items_;
    unsigned long long nextOrder_ = 0;
    bool stopping_ = false;
    std::thread thread_;
};
