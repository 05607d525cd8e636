/*
 * These tests fix the contract between a reader and its delegate. A subclass calls deliver() from
 * read(), and the base class passes the result on, together with the reader itself, as long as the
 * delegate is alive.
 */
#include "core/sensing/KRBaseReader.h"
#include "platform/foundation/KRSerialQueue.h"

#include <gtest/gtest.h>

namespace {

class CountingReader : public KRBaseReader {
public:
    // Counts every reading, delivered or not, so a test can tell from the number which reading
    // arrived.
    void read() override { deliver(++reads); }
    int reads = 0;
};

class Recorder : public KRBaseReaderDelegate {
public:
    void readerDidReadWithResult(KRBaseReader& reader, const std::any& result) override {
        from = &reader;
        // The cast throws if the result holds anything but an int.
        last = std::any_cast<int>(result);
        ++calls;
    }
    KRBaseReader* from = nullptr;
    int last = 0;
    int calls = 0;
};

TEST(KRBaseReaderTests, DeliversToTheDelegateWhileItLives) {
    CountingReader reader;
    reader.read(); // no delegate: the result is dropped
    auto delegate = std::make_shared<Recorder>();
    reader.setDelegate(delegate);
    reader.read();
    EXPECT_EQ(delegate->calls, 1);
    // The value is 2 with a single call: the first reading was dropped and not kept for the
    // delegate that came later.
    EXPECT_EQ(delegate->last, 2);
    EXPECT_EQ(delegate->from, &reader);

    std::weak_ptr<Recorder> gone = delegate;
    delegate.reset();
    // Expired at once, so the reader holds no owning reference; whoever sets a delegate must keep
    // it alive.
    EXPECT_TRUE(gone.expired());
    reader.read(); // the delegate went away: nothing is delivered, nothing breaks
    EXPECT_EQ(reader.delegate(), nullptr);
}

TEST(KRBaseReaderTests, PlainReaderReadsNothing) {
    KRBaseReader reader;
    auto delegate = std::make_shared<Recorder>();
    reader.setDelegate(delegate);
    reader.read();
    EXPECT_EQ(delegate->calls, 0);
    EXPECT_EQ(reader.internalQueue().label(), "com.KRBaseReader.internalQueue");
}

} // namespace
