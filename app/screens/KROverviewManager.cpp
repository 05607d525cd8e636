/*
 * Turns what a KRSystemDevice reports about the machine into titled text rows. The overload
 * without a device takes the one from KRSystemDevice::device() and hands it to the other, which
 * fetches the reports first and then appends the rows in display order. Small helpers shape the
 * values and decide what a gap looks like: a null text for a count that is not known, "Unknown"
 * for an absent operating system or disk report. Sizes are written by the rules of the language
 * chosen in the settings.
 */
#include "app/screens/KROverviewManager.h"

#include "core/data/KRDataManager.h"
#include "core/data/KRLocalized.h"
#include "core/data/KRSettingsDataStore.h"
#include "core/sensing/KRSystemDevice.h"
#include "platform/process/KRSharedInstance.h"

#include <QtCore/QLocale>
#include <QtCore/QRegularExpression>
#include <QtCore/QStringList>

namespace {

const QString kUnknown = QStringLiteral("Unknown");

// An unknown count becomes a null text rather than a number, because coresValue tests for null and
// a row shows it as "--".
QString countText(std::uint64_t count) {
    return KRCPUInfo::isKnownCount(count) ? QString::number(count) : QString();
}

QString localizedCount(const char* key, std::uint64_t count) {
    return KRLocalized::format(QLatin1String(key), {QVariant::fromValue(count)});
}

KROverviewItem item(const char* key, const QString& value) {
    return {KRLocalized::string(QLatin1String(key)), value};
}

QString operatingSystemValue(const KROSInfo& os) {
    return os.kernelRelease.isEmpty()
               ? os.prettyName
               : QStringLiteral("%1 (%2)").arg(os.prettyName, os.kernelRelease);
}

// Without a core count the model name stands alone, so no empty or zero count appears in brackets.
QString graphicsValue(const KRGPUInfo& gpu) {
    if (gpu.cores < 1) {
        return gpu.modelName;
    }
    return QStringLiteral("%1 (%2)").arg(
        gpu.modelName, KRLocalized::format(QStringLiteral("overview-number-of-cores-value"),
                                           {QVariant::fromValue(gpu.cores)}));
}

// A null disk gives "Unknown"; a size of 0 counts as not known and leaves just the name.
QString diskValue(const KRDiskInfo* disk) {
    if (!disk) {
        return kUnknown;
    }
    if (disk->size == 0) {
        return disk->displayName();
    }
    return QStringLiteral("%1 (%2)").arg(disk->displayName(),
                                         KROverviewManager::decimalByteCount(disk->size));
}

} // namespace

KROverviewManager& KROverviewManager::shared() {
    // The constructor is private, so the instance is made with new inside this member's lambda;
    // std::make_shared could not reach it.
    static KRSharedInstance<KROverviewManager> manager(
        [] { return std::shared_ptr<KROverviewManager>(new KROverviewManager()); });
    return *manager.get();
}

std::vector<KROverviewItem> KROverviewManager::buildOverviewItems() const {
    return buildOverviewItems(KRSystemDevice::device());
}

std::vector<KROverviewItem> KROverviewManager::buildOverviewItems(KRSystemDevice& device) const {
    // os, gpus and disk may be null and have their own branches below. The model, cpu, memory and
    // battery reports are read without a test, so a device has to supply them.
    const auto model = device.modelInfo();
    const auto os = device.osInfo();
    const auto cpu = device.cpuInfo();
    const auto gpus = device.gpuInfos();
    const auto memory = device.memoryInfo();
    const auto disk = device.diskInfo();
    const auto battery = device.batteryInfo();

    std::vector<KROverviewItem> items;
    items.push_back(item("overview-model-id-item", model->modelId));
    // A missing model number drops the row altogether, unlike an unknown thread count, whose row
    // stays with a null value.
    if (!model->modelNumber.isEmpty()) {
        items.push_back(item("overview-model-number-item", model->modelNumber));
    }
    items.push_back(item("overview-model-year-item", QString::number(model->year)));
    items.push_back(item("overview-serial-number-item", model->serial));
    // The running system names itself; the original platform's version names do not apply.
    items.push_back(os ? KROverviewItem{os->systemName, operatingSystemValue(*os)}
                       : KROverviewItem{QString(), kUnknown});
    items.push_back(item("overview-processor-item", cpu->brand));
    items.push_back(
        item("overview-number-of-cores-item",
             coresValue(cpu->coreCount, cpu->knownPCoreCount(), cpu->knownECoreCount())));
    items.push_back(item("overview-number-of-threads-item", countText(cpu->threadCount)));
    // Each graphics processor gets a row of its own; a null or empty list adds none.
    if (gpus) {
        for (const KRGPUInfo& gpu : *gpus) {
            items.push_back(item(gpu.isDedicated ? "overview-dedicated-graphics-item"
                                                 : "overview-graphics-item",
                                 graphicsValue(gpu)));
        }
    }
    items.push_back(item("overview-memory-item", memory->physicalMemory));
    items.push_back(item("overview-disk-item", diskValue(disk.get())));
    items.push_back(
        item("overview-battery-health-item", QStringLiteral("%1%").arg(battery->health())));
    items.push_back(
        item("overview-battery-cycle-count-item", QString::number(battery->cycleCount)));
    return items;
}

QString KROverviewManager::coresValue(std::uint64_t coreCount, std::uint64_t pCoreCount,
                                      std::uint64_t eCoreCount) {
    QString value = countText(coreCount);
    // Without a total the kinds are not shown either, and the null is passed on for the row to
    // show.
    if (value.isNull()) {
        return value;
    }
    QStringList kinds;
    if (KRCPUInfo::isKnownCount(pCoreCount)) {
        kinds << localizedCount("overview-number-of-p-cores-value", pCoreCount);
    }
    if (KRCPUInfo::isKnownCount(eCoreCount)) {
        kinds << localizedCount("overview-number-of-e-cores-value", eCoreCount);
    }
    // One known kind is enough for the brackets: 10 cores with 8 performance and an unknown
    // efficiency count give "10 (8 performance)" in English.
    if (!kinds.isEmpty()) {
        value += QStringLiteral(" (%1)").arg(kinds.join(QStringLiteral(", ")));
    }
    return value;
}

QString KROverviewManager::decimalByteCount(std::int64_t bytes) {
    QString code;
    if (const auto& settings = KRDataManager::shared().settingsDataStore()) {
        code = settings->currentLocaleCode();
    }
    // With no settings store or no language code the text is English, not in the system's
    // language.
    const QLocale locale = code.isEmpty() ? QLocale(QLocale::English) : QLocale(code);
    QString text = locale.formattedDataSize(bytes, 2, QLocale::DataSizeSIFormat);
    // No trailing zeros in the fraction ("500 GB", "1.5 MB").
    const QRegularExpression fraction(QRegularExpression::escape(locale.decimalPoint()) +
                                      QStringLiteral("(\\d*?)0+(?!\\d)"));
    // The lazy group leaves as many zeros as it can to the 0+ part: "1.50 MB" matches ".50" and
    // keeps "5", while "500.00 GB" keeps nothing and so loses its decimal point too. The lookahead
    // stops a match at a zero inside the fraction, so "1.05 GB" stays as it is.
    const QRegularExpressionMatch match = fraction.match(text);
    if (match.hasMatch()) {
        const QString kept = match.captured(1);
        text.replace(match.capturedStart(), match.capturedLength(),
                     kept.isEmpty() ? QString() : locale.decimalPoint() + kept);
    }
    return text;
}
