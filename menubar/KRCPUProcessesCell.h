#pragma once

#include "app/screens/KRCPUProcessesView.h"
#include "app/shell/KRCollectionViewItem.h"
#include "core/sensing/KRCPUProcess.h"

#include <QtCore/QPointer>

#include <vector>

// The "cpu_top_processes" section of the processor drop-down panel: the busiest processes.
class KRCPUProcessesCell : public KRCollectionViewItem {
    Q_OBJECT
public:
    explicit KRCPUProcessesCell(KRConstructionKey key);

    static QSize cellSize() { return QSize(280, 134); }

    const std::vector<KRCPUProcess>& topProcesses() const { return topProcesses_; }
    void setTopProcesses(std::vector<KRCPUProcess> topProcesses) {
        topProcesses_ = std::move(topProcesses);
    }

    // Hands the data to the section view and redraws it.
    void updateUI() override;

    KRCPUProcessesView* topProcessesView() const { return topProcessesView_; }

private:
    static const bool nibRegistered_;

    std::vector<KRCPUProcess> topProcesses_;
    QPointer<KRCPUProcessesView> topProcessesView_;
};
