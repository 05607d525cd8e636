#pragma once

#include "core/sensing/KRBaseReaderDelegate.h"
#include "core/sensing/KRReader.h"

#include <any>
#include <memory>
#include <mutex>

class KRSerialQueue;

// The shape of every periodic reader: `read` gathers one result and hands it to the one delegate,
// which is held weakly; a reader whose delegate is unset or gone reads and delivers nothing.
// The base reads nothing.
class KRBaseReader : public KRReader {
public:
    KRBaseReader();
    ~KRBaseReader() override;

    KRBaseReader(const KRBaseReader&) = delete;
    KRBaseReader& operator=(const KRBaseReader&) = delete;

    void read() override {}

    std::shared_ptr<KRBaseReaderDelegate> delegate() const;
    void setDelegate(const std::shared_ptr<KRBaseReaderDelegate>& delegate);

    // The reader's own serial queue ("com.KRBaseReader.internalQueue"); made when first asked for,
    // so readers that never use it do not keep a thread.
    KRSerialQueue& internalQueue();

protected:
    // Hands the result to the delegate on the calling thread, when one is set.
    void deliver(const std::any& result);

private:
    mutable std::mutex mutex_;
    std::weak_ptr<KRBaseReaderDelegate> delegate_;
    std::unique_ptr<KRSerialQueue> internalQueue_;
};
