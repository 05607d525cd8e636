#include "core/data/KRDataManager.h"

#include <atomic>

namespace {
std::atomic<unsigned> currentAppMode{0};
} // namespace

unsigned KRDataManager::appMode() {
    return currentAppMode.load(std::memory_order_relaxed);
}

void KRDataManager::setAppMode(unsigned mode) {
    currentAppMode.store(mode, std::memory_order_relaxed);
}

void KRDataManager::setupWithAppMode(unsigned mode) {
    setAppMode(mode);
}
