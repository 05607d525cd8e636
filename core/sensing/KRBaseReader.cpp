/*
 * Keeps a reader's weak delegate and its queue, made on first use, behind one mutex.
 */
#include "core/sensing/KRBaseReader.h"

#include "platform/foundation/KRSerialQueue.h"

KRBaseReader::KRBaseReader() = default;
KRBaseReader::~KRBaseReader() = default;

std::shared_ptr<KRBaseReaderDelegate> KRBaseReader::delegate() const {
    std::lock_guard lock(mutex_);
    return delegate_.lock();
}

void KRBaseReader::setDelegate(const std::shared_ptr<KRBaseReaderDelegate>& delegate) {
    std::lock_guard lock(mutex_);
    delegate_ = delegate;
}

KRSerialQueue& KRBaseReader::internalQueue() {
    std::lock_guard lock(mutex_);
    if (!internalQueue_) {
        internalQueue_ = std::make_unique<KRSerialQueue>("com.KRBaseReader.internalQueue");
    }
    return *internalQueue_;
}

void KRBaseReader::deliver(const std::any& result) {
    // The strong pointer keeps the delegate alive during the call. The mutex is already released,
    // so the delegate may call delegate() or setDelegate() from inside it.
    if (const auto target = delegate()) {
        target->readerDidReadWithResult(*this, result);
    }
}
