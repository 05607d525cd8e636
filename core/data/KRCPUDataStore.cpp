/*
 * Keeps one number in the preferences and tells delegates when it changes. A write goes to the
 * preferences together with a notification name; the observer set up in the constructor answers
 * that notification by reading the number back through the getter, so delegates get the default
 * when the key was removed.
 */
#include "core/data/KRCPUDataStore.h"

#include "core/data/KRPrefData.h"

const QString KRCPUDataStore::kNumOfTopProcessesKey = QStringLiteral("num_of_top_processes");
const QString KRCPUDataStore::kNumOfTopProcessesDidChangeNotification =
    QStringLiteral("KRNumOfTopProcessesDidChangeNotification");

KRCPUDataStore::KRCPUDataStore(std::shared_ptr<KRPrefData> prefData)
    : prefData_(std::move(prefData)) {
    observe(kNumOfTopProcessesDidChangeNotification, {}, [this] {
        const qint64 number = numOfTopProcesses();
        forEachDelegate<KRCPUDataStoreDelegate>([number](KRCPUDataStoreDelegate& d) {
            d.cpuDataStoreNumOfTopProcessesDidChange(number);
        });
    });
}

qint64 KRCPUDataStore::numOfTopProcesses() const {
    // Asked first so that a stored 0 comes back as 0, not as 12.
    if (!prefData_->objectForKey(kNumOfTopProcessesKey).isValid()) {
        return kDefaultNumOfTopProcesses;
    }
    return prefData_->integerForKey(kNumOfTopProcessesKey);
}

void KRCPUDataStore::setNumOfTopProcesses(std::optional<qint64> number) {
    prefData_->setObject(number ? QVariant(*number) : QVariant(), kNumOfTopProcessesKey,
                         kNumOfTopProcessesDidChangeNotification);
}

void KRCPUDataStore::clearData() {
    setNumOfTopProcesses(std::nullopt);
}
