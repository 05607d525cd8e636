#pragma once

#include "platform/foundation/KRMainQueue.h"

#include <QtCore/QDeadlineTimer>
#include <QtCore/QString>
#include <QtCore/QUuid>

#include <chrono>
#include <functional>

// Runs the main queue until the condition holds or the time is up; the result says which. The
// limit is only there so a broken test ends: it measures nothing.
inline bool krWaitUntil(const std::function<bool()>& condition,
                        std::chrono::milliseconds limit = std::chrono::seconds(20)) {
    QDeadlineTimer deadline(limit);
    while (!condition()) {
        if (deadline.hasExpired()) {
            return false;
        }
        KRMainQueue::drainFor(std::chrono::milliseconds(5));
    }
    return true;
}

// A name no other test process on the shared session bus uses.
inline QString krUniqueName(const QString& prefix) {
    return prefix + QUuid::createUuid().toString(QUuid::Id128);
}
