#pragma once

#include "app/screens/KRCPUUsageGraphView.h"
#include "app/shell/KRCollectionViewItem.h"
#include "core/sensing/KRCPULoadInfoItem.h"

#include <QtCore/QPointer>

#include <vector>

// The "cpu_usage_graph" section of the processor drop-down panel: the last minute of use.
class KRCPUUsageGraphCell : public KRCollectionViewItem {
    Q_OBJECT
public:
    explicit KRCPUUsageGraphCell(KRConstructionKey key);

    static QSize cellSize() { return QSize(280, 170); }

    const std::vector<KRCPULoadInfoItem>& loadInfoItems() const { return loadInfoItems_; }
    void setLoadInfoItems(std::vector<KRCPULoadInfoItem> loadInfoItems) {
        loadInfoItems_ = std::move(loadInfoItems);
    }

    // Hands the data to the section view and redraws it.
    void updateUI() override;

    KRCPUUsageGraphView* usageGraphView() const { return usageGraphView_; }

private:
    static const bool nibRegistered_;

    std::vector<KRCPULoadInfoItem> loadInfoItems_;
    QPointer<KRCPUUsageGraphView> usageGraphView_;
};
