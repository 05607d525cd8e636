#pragma once

// Base of every monitor delegate interface. A class that listens to several monitors derives
// from their interfaces, each of which derives virtually from this one.
class KRBaseMonitorDelegate {
public:
    virtual ~KRBaseMonitorDelegate() = default;
};
