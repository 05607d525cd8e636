#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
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
    const std::string& label() const { return state_->label; }

private:
    struct Item {
        std::chrono::steady_clock::time_point due;
        unsigned long long order;
        Block block;
    };

    // What the worker uses, shared with it: the queue may be destroyed on its own thread (by a
    // block that held the last reference to it), and the worker still finishes its loop safely.
    struct State {
        std::string label;
        std::mutex mutex;
        std::condition_variable wake;
        std::deque<Item> items;
        unsigned long long nextOrder = 0;
        bool stopping = false;
    };

    static void run(const std::shared_ptr<State>& state);

    std::shared_ptr<State> state_;
    std::thread thread_;
};
