#pragma once

#include <algorithm>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

// An ordered, duplicate-free list of weakly held objects (delegates, observers). Entries whose
// object is gone are skipped and forgotten. Calls are made on a snapshot, outside the lock, so
// a delegate may add or remove delegates while it is being called.
//
// An object owned by a Qt parent takes part through a member
// `std::shared_ptr<Interface> self_{this, [](Interface*) {}}`: the list's entry expires when the
// object (and so that member) is destroyed.
template <typename T> class KRWeakList {
public:
    void add(const std::shared_ptr<T>& object) {
        if (!object) {
            return;
        }
        std::lock_guard lock(mutex_);
        purgeLocked();
        for (const auto& entry : entries_) {
            if (entry.lock().get() == object.get()) {
                return;
            }
        }
        entries_.push_back(object);
    }

    void remove(const T* object) {
        std::lock_guard lock(mutex_);
        entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                      [object](const std::weak_ptr<T>& entry) {
                                          auto locked = entry.lock();
                                          return !locked || locked.get() == object;
                                      }),
                       entries_.end());
    }

    bool contains(const T* object) const {
        std::lock_guard lock(mutex_);
        for (const auto& entry : entries_) {
            if (entry.lock().get() == object) {
                return true;
            }
        }
        return false;
    }

    // The live objects, in the order they were added.
    std::vector<std::shared_ptr<T>> snapshot() const {
        std::vector<std::shared_ptr<T>> live;
        std::lock_guard lock(mutex_);
        for (const auto& entry : entries_) {
            if (auto locked = entry.lock()) {
                live.push_back(std::move(locked));
            }
        }
        return live;
    }

    void forEach(const std::function<void(T&)>& call) const {
        for (const auto& object : snapshot()) {
            call(*object);
        }
    }

    std::size_t size() const { return snapshot().size(); }
    bool empty() const { return size() == 0; }

    void clear() {
        std::lock_guard lock(mutex_);
        entries_.clear();
    }

private:
    void purgeLocked() {
        entries_.erase(
            std::remove_if(entries_.begin(), entries_.end(),
                           [](const std::weak_ptr<T>& entry) { return entry.expired(); }),
            entries_.end());
    }

    mutable std::mutex mutex_;
    std::vector<std::weak_ptr<T>> entries_;
};
