#pragma once

#include "platform/process/KRSharedStateReset.h"

#include <functional>
#include <memory>
#include <mutex>
#include <utility>

// The holder of a process-wide instance, as a function-local static: the first instance is made
// with the holder, so instances are destroyed at exit in the order they were made, as plain
// function-local statics are. The tests' reset drops the instance; the next use makes a new one.
template <typename T> class KRSharedInstance {
public:
    using Make = std::function<std::shared_ptr<T>()>;

    explicit KRSharedInstance(Make make) : make_(std::move(make)), instance_(make_()) {
        addReset();
    }

    KRSharedInstance(const KRSharedInstance&) = delete;
    KRSharedInstance& operator=(const KRSharedInstance&) = delete;

    std::shared_ptr<T> get() {
        std::lock_guard lock(mutex_);
        if (!instance_) {
            instance_ = make_();
            addReset();
        }
        return instance_;
    }

private:
    void addReset() {
        KRSharedStateReset::add([this] {
            std::shared_ptr<T> gone;
            std::lock_guard lock(mutex_);
            gone.swap(instance_);
        });
    }

    Make make_;
    std::mutex mutex_;
    std::shared_ptr<T> instance_;
};
