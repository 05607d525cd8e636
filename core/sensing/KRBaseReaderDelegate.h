#pragma once

#include <any>

class KRBaseReader;

// Receives what a reader read. Each reader names the type its result holds; the delivery may come
// on any thread, as each reader says.
class KRBaseReaderDelegate {
public:
    virtual ~KRBaseReaderDelegate() = default;
    virtual void readerDidReadWithResult(KRBaseReader& reader, const std::any& result) = 0;
};
