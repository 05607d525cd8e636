/*
 * Turns the cores of a machine identity with an "Apple " processor brand into registry nodes,
 * counting core types on the way for a last node with the totals. Any other source gives an empty
 * list.
 */
#include "platform/host/KRProcessorRegistry.h"

#include <cstdint>

namespace {

QByteArray data32(std::uint32_t value) {
    return QByteArray(reinterpret_cast<const char*>(&value), sizeof value);
}

} // namespace

KRProcessorRegistry::KRProcessorRegistry(KRHostSource source) : source_(std::move(source)) {}

std::vector<KRProcessorRegistry::Node> KRProcessorRegistry::clusterChildren() const {
    std::vector<Node> nodes;
    const KRMachineIdentity* identity = source_.identity();
    if (!identity || !identity->cpuBrand.startsWith(QLatin1String("Apple "))) {
        return nodes;
    }
    std::uint32_t eCores = 0;
    std::uint32_t pCores = 0;
    for (const auto& core : identity->cores) {
        Node node;
        node.name = QStringLiteral("cpu%1").arg(core.id);
        // The closing NUL is part of the property's data and its length.
        node.clusterType = core.clusterType.toUtf8() + '\0';
        node.cpuId = data32(core.id);
        // The comparison adds 0 or 1. A core of another type still gets its node but enters
        // neither count.
        eCores += core.clusterType.trimmed() == QLatin1String("E");
        pCores += core.clusterType.trimmed() == QLatin1String("P");
        nodes.push_back(std::move(node));
    }
    Node counts;
    counts.name = QStringLiteral("cpus");
    counts.eCoreCount = data32(eCores);
    counts.pCoreCount = data32(pCores);
    nodes.push_back(std::move(counts));
    return nodes;
}
