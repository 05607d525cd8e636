#pragma once

#include "app/screens/KRCPUAverageView.h"
#include "app/shell/KRCollectionViewItem.h"

#include <QtCore/QPointer>

#include <vector>

// The load-average section of the processor drop-down panel.
class KRCPUAverageCell : public KRCollectionViewItem {
    Q_OBJECT
public:
    explicit KRCPUAverageCell(KRConstructionKey key);

    static QSize cellSize() { return QSize(280, 94); }

    const std::vector<double>& loadValues() const { return loadValues_; }
    void setLoadValues(std::vector<double> values) { loadValues_ = std::move(values); }

    // Hands the averages to the section view and redraws it.
    void updateUI() override;

    KRCPUAverageView* averageView() const { return averageView_; }

private:
    static QWidget* loadNib(KRCPUAverageCell& owner);
    static const bool nibRegistered_;

    std::vector<double> loadValues_;
    QPointer<KRCPUAverageView> averageView_;
};
