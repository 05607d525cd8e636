#pragma once

#include "core/data/KRDataStore.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <memory>
#include <optional>

class KRPrefData;

class KRCPUDataStoreDelegate : public virtual KRDataStoreDelegate {
public:
    // The current number of busiest processes to list, after any process changed it.
    virtual void cpuDataStoreNumOfTopProcessesDidChange(qint64 numOfTopProcesses) = 0;
};

// The processor settings of the shared suite: how many of the busiest processes to list.
class KRCPUDataStore : public KRDataStore {
public:
    static const QString kNumOfTopProcessesKey;
    static const QString kNumOfTopProcessesDidChangeNotification;
    static constexpr qint64 kDefaultNumOfTopProcesses = 12;

    explicit KRCPUDataStore(std::shared_ptr<KRPrefData> prefData);

    const std::shared_ptr<KRPrefData>& prefData() const { return prefData_; }
    void setPrefData(std::shared_ptr<KRPrefData> prefData) { prefData_ = std::move(prefData); }

    // The choices offered to the user.
    const QList<qint64>& numOfTopProcessValues() const { return numOfTopProcessValues_; }

    // 12 while nothing is stored; a stored value outside the choices is returned as written.
    qint64 numOfTopProcesses() const;
    // Stores and broadcasts the number; nothing removes the key (and broadcasts without one).
    void setNumOfTopProcesses(std::optional<qint64> number);

    void clearData() override;

private:
    std::shared_ptr<KRPrefData> prefData_;
    const QList<qint64> numOfTopProcessValues_ = {5, 10, 12, 15, 20};
};
