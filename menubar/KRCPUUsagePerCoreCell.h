#pragma once

#include "app/screens/KRCPUUsagePerCoreView.h"
#include "app/shell/KRCollectionViewItem.h"
#include "core/sensing/KRCPULoadInfo.h"

#include <QtCore/QPointer>

#include <optional>

// The "cpu_usage_per_core" section of the processor drop-down panel: the use of each core.
class KRCPUUsagePerCoreCell : public KRCollectionViewItem {
    Q_OBJECT
public:
    explicit KRCPUUsagePerCoreCell(KRConstructionKey key);

    static QSize cellSize() { return QSize(280, 175); }

    const std::optional<KRCPULoadInfo>& loadInfo() const { return loadInfo_; }
    void setLoadInfo(std::optional<KRCPULoadInfo> loadInfo) { loadInfo_ = std::move(loadInfo); }

    // Hands the data to the section view and redraws it.
    void updateUI() override;

    KRCPUUsagePerCoreView* usagePerCoreView() const { return usagePerCoreView_; }

private:
    static const bool nibRegistered_;

    std::optional<KRCPULoadInfo> loadInfo_;
    QPointer<KRCPUUsagePerCoreView> usagePerCoreView_;
};
