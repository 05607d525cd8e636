#include "platform/foundation/KRMainQueue.h"

#include "platform/process/KRSharedStateReset.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtCore/QEventLoop>
#include <QtCore/QThread>
#include <QtCore/QTimer>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <exception>
#include <mutex>

namespace {

void runGuarded(const KRMainQueue::Block& block) {
    try {
        block();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Kelvara: uncaught exception on the main queue: %s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "Kelvara: uncaught exception on the main queue\n");
    }
}

// What was posted before the tests' reset is dropped, as a fresh process has nothing pending;
// a delayed block still on its timer is dropped when the timer comes due.
std::atomic<unsigned> generation{0};
std::atomic<bool> resetAdded{false};

unsigned currentGeneration() {
    if (!resetAdded.exchange(true)) {
        KRSharedStateReset::add([] {
            generation.fetch_add(1);
            resetAdded = false;
            if (QCoreApplication* app = QCoreApplication::instance()) {
                QCoreApplication::removePostedEvents(app, QEvent::MetaCall);
            }
        });
    }
    return generation.load();
}

void runPosted(unsigned posted, const KRMainQueue::Block& block) {
    if (posted == generation.load()) {
        runGuarded(block);
    }
}

} // namespace

void KRMainQueue::async(Block block) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || !block) {
        return;
    }
    QMetaObject::invokeMethod(
        app, [posted = currentGeneration(), block = std::move(block)] { runPosted(posted, block); },
        Qt::QueuedConnection);
}

void KRMainQueue::asyncAfter(std::chrono::milliseconds delay, Block block) {
    // The timer is started on the main thread, which owns an event loop.
    async([delay, posted = currentGeneration(), block = std::move(block)]() mutable {
        QTimer::singleShot(delay, QCoreApplication::instance(),
                           [posted, block = std::move(block)] { runPosted(posted, block); });
    });
}

void KRMainQueue::sync(const Block& block) {
    // Waiting on the main thread would deadlock, since the loop that has to run the block would be
    // stuck here.
    if (isCurrent() || !QCoreApplication::instance()) {
        runGuarded(block);
        return;
    }
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    async([&] {
        runGuarded(block);
        // Notifying under the lock keeps the waiter from returning and destroying these locals
        // while they are still in use.
        std::lock_guard lock(mutex);
        finished = true;
        done.notify_one();
    });
    std::unique_lock lock(mutex);
    done.wait(lock, [&] { return finished; });
}

bool KRMainQueue::isCurrent() {
    QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

void KRMainQueue::drain() {
    if (!QCoreApplication::instance()) {
        return;
    }
    QEventLoop loop;
    // Bounded, so a block that keeps posting itself cannot hang the caller.
    for (int round = 0; round < 1000; ++round) {
        QCoreApplication::sendPostedEvents();
        if (!loop.processEvents(QEventLoop::AllEvents)) {
            break;
        }
    }
}

void KRMainQueue::drainFor(std::chrono::milliseconds duration) {
    if (!QCoreApplication::instance()) {
        return;
    }
    // The loop sleeps until work or the timer comes: no polling.
    QEventLoop loop;
    QTimer::singleShot(duration, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
    // Picks up what was posted just as the timer ended the loop.
    drain();
}
