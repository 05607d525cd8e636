#pragma once

#include "platform/host/KRHostSource.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <vector>

// The processor cluster nodes of an Apple Silicon machine's registry: one child per core
// ("cpuN" with the data properties "cluster-type" and "cpu-id") and a "cpus" child with
// "e-core-count" and "p-core-count". Only a simulated Apple Silicon Mac has them; Intel Macs and
// Linux hosts have no cluster service.
class KRProcessorRegistry {
public:
    struct Node {
        QString name;
        QByteArray clusterType;
        QByteArray cpuId;
        QByteArray eCoreCount;
        QByteArray pCoreCount;
    };

    explicit KRProcessorRegistry(KRHostSource source = KRHostSource::current());

    // The children of every cluster service, in registry order; empty without such a service.
    std::vector<Node> clusterChildren() const;

private:
    KRHostSource source_;
};
