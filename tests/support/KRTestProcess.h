#pragma once

#include <functional>

// What a test program that runs more than one test in its process sets up once, before its first
// test: what a test run alone in its process gets from its own first use, and what must then
// last as long as the process (a session bus: a process keeps the bus it first connected to).
class KRTestProcess {
public:
    using SetUp = std::function<void()>;

    // From a static initialiser of the support that needs it; returns true.
    static bool addSetUp(SetUp setUp);
    // Called by the test main.
    static void setUpForSeveralTests();

    // For a program whose tests all run without a session bus, from a static initialiser; returns
    // true. Unsetting the address is not enough on a display: the bus library then finds or starts
    // the display's own session bus. An address where no bus listens leaves none, and no private
    // bus is started either.
    static bool runWithoutSessionBus();
    static bool isWithoutSessionBus();
};
