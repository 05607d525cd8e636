#pragma once

#include <chrono>
#include <functional>

// The main queue: the Qt event loop of the process. Work posted from any thread runs on the
// main thread, in the order it was posted from one thread. An exception never leaves a block:
// it is logged and the loop goes on.
class KRMainQueue {
public:
    using Block = std::function<void()>;

    static void async(Block block);
    static void asyncAfter(std::chrono::milliseconds delay, Block block);

    // Runs the block at once when called on the main thread, otherwise waits for it.
    static void sync(const Block& block);

    static bool isCurrent();

    // Runs everything already posted (and what that posts in turn), for tests and shutdown.
    static void drain();
    // Keeps running the event loop for the given time, so delayed work comes due.
    static void drainFor(std::chrono::milliseconds duration);
};
