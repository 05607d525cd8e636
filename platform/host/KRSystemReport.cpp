/*
 * Builds machine reports as indented JSON, each a single object whose one key is the data type and
 * whose value is an array of items. The requested type picks the path by exact, case-sensitive
 * name. Hardware facts come from the source's identity if it has one and from DMI files otherwise,
 * never a mix of both, while display facts come from the PCI device list. Empty facts are left out
 * instead of written as empty strings, so a reader has to treat each key as optional.
 */
#include "platform/host/KRSystemReport.h"

#include "platform/host/KRHostFile.h"
#include "platform/host/KRPCIDevices.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

namespace {

void insertKnown(QJsonObject& object, const char* key, const QString& value) {
    if (!value.isEmpty()) {
        object.insert(QLatin1String(key), value);
    }
}

QByteArray wrap(const char* dataType, const QJsonArray& items) {
    QJsonObject top;
    top.insert(QLatin1String(dataType), items);
    return QJsonDocument(top).toJson(QJsonDocument::Indented);
}

} // namespace

KRSystemReport::KRSystemReport(KRHostSource source) : source_(std::move(source)) {}

std::optional<QByteArray> KRSystemReport::report(const QString& dataType) const {
    if (dataType == QLatin1String("SPHardwareDataType")) {
        return hardware();
    }
    if (dataType == QLatin1String("SPDisplaysDataType")) {
        return displays();
    }
    return std::nullopt;
}

QByteArray KRSystemReport::hardware() const {
    QJsonObject item;
    if (const KRMachineIdentity* identity = source_.identity()) {
        insertKnown(item, "machine_name", identity->machineName);
        insertKnown(item, "machine_model", identity->modelId);
        // A brand such as "Apple M1" goes under chip_type and any other under cpu_type, so an item
        // never carries both keys.
        if (identity->cpuBrand.startsWith(QLatin1String("Apple "))) {
            insertKnown(item, "chip_type", identity->cpuBrand);
        } else {
            insertKnown(item, "cpu_type", identity->cpuBrand);
        }
        insertKnown(item, "model_number", identity->modelNumber);
        insertKnown(item, "serial_number", identity->serialNumber);
    } else {
        const auto dmi = [this](const char* name) {
            return KRHostFile::readTrimmed(
                source_.path(QStringLiteral("/sys/class/dmi/id/") + QLatin1String(name)));
        };
        insertKnown(item, "machine_name", dmi("product_family"));
        insertKnown(item, "machine_model", dmi("product_name"));
        insertKnown(item, "model_number", dmi("product_sku"));
        insertKnown(item, "serial_number", dmi("product_serial"));
    }
    // The array holds one item even when no fact was known; the item is then an empty object.
    return wrap("SPHardwareDataType", QJsonArray{item});
}

std::optional<QByteArray> KRSystemReport::displays() const {
    const auto displays = KRPCIDevices(source_).displays();
    // Only a missing list is a failure. An empty list still gives a report, with an empty array.
    if (!displays) {
        return std::nullopt;
    }
    QJsonArray items;
    for (const auto& display : *displays) {
        QJsonObject item;
        insertKnown(item, "sppci_model", display.model);
        insertKnown(item, "spdisplays_vendor", display.vendor);
        // A count of zero or less is left out; a known one is written as a string, so 8 becomes
        // "8".
        if (display.cores > 0) {
            item.insert(QLatin1String("sppci_cores"), QString::number(display.cores));
        }
        insertKnown(item, "spdisplays_vram_shared", display.vram);
        items.append(item);
    }
    return wrap("SPDisplaysDataType", items);
}
