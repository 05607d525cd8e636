#pragma once

// Told on the main queue, one second after the database build has saved, that the data set is
// ready.
class KRDataManagerDelegate {
public:
    virtual ~KRDataManagerDelegate() = default;
    virtual void dataManagerDataSetReady() = 0;
};
