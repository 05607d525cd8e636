#pragma once

#include "app/screens/KRCPUUsageView.h"
#include "app/shell/KRCollectionViewItem.h"
#include "core/sensing/KRCPULoadInfo.h"

#include <QtCore/QPointer>

#include <optional>

// The "cpu_usage" section of the processor drop-down panel: the overall use.
class KRCPUUsageCell : public KRCollectionViewItem {
    Q_OBJECT
public:
    explicit KRCPUUsageCell(KRConstructionKey key);

    static QSize cellSize() { return QSize(280, 100); }

    const std::optional<KRCPULoadInfo>& loadInfo() const { return loadInfo_; }
    void setLoadInfo(std::optional<KRCPULoadInfo> loadInfo) { loadInfo_ = std::move(loadInfo); }

    // Hands the data to the section view and redraws it.
    void updateUI() override;

    KRCPUUsageView* usageView() const { return usageView_; }

private:
    static const bool nibRegistered_;

    std::optional<KRCPULoadInfo> loadInfo_;
    QPointer<KRCPUUsageView> usageView_;
};
