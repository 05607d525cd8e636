#pragma once

// Something that, asked to read, gathers one result and hands it on.
class KRReader {
public:
    virtual ~KRReader() = default;
    virtual void read() = 0;
};
