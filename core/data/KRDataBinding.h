#pragma once

#include <QtCore/QVariant>

#include <algorithm>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

// An observable value: every change, also to an equal value, runs the handlers in the order they
// were bound, synchronously on the thread that made the change, each with the value read at
// that moment. Handlers are held strongly and known by identity, so binding the same handler
// twice keeps one entry.
template <typename T = QVariant> class KRDataBinding {
public:
    using Handler = std::function<void(const T&)>;
    using HandlerRef = std::shared_ptr<const Handler>;

    explicit KRDataBinding(T value = T()) : value_(std::move(value)) {}

    KRDataBinding(const KRDataBinding&) = delete;
    KRDataBinding& operator=(const KRDataBinding&) = delete;

    T value() const {
        std::lock_guard lock(mutex_);
        return value_;
    }

    void setValue(T value) {
        {
            std::lock_guard lock(mutex_);
            value_ = std::move(value);
        }
        fire();
    }

    void bind(const HandlerRef& handler) {
        if (!handler) {
            return;
        }
        std::lock_guard lock(mutex_);
        if (std::find(handlers_.begin(), handlers_.end(), handler) == handlers_.end()) {
            handlers_.push_back(handler);
        }
    }
    // Binds a new handler and returns it, so it can be bound again elsewhere without doubling.
    HandlerRef bind(Handler handler) {
        auto ref = std::make_shared<const Handler>(std::move(handler));
        bind(ref);
        return ref;
    }

    void bindAndFire(const HandlerRef& handler) {
        bind(handler);
        fire();
    }
    HandlerRef bindAndFire(Handler handler) {
        HandlerRef ref = bind(std::move(handler));
        fire();
        return ref;
    }

    void fire() const {
        for (const HandlerRef& handler : handlers()) {
            (*handler)(value());
        }
    }

    std::vector<HandlerRef> handlers() const {
        std::lock_guard lock(mutex_);
        return handlers_;
    }

private:
    mutable std::mutex mutex_;
    T value_;
    std::vector<HandlerRef> handlers_;
};
