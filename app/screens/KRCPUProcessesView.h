#pragma once

#include "app/screens/KRCellTableView.h"
#include "app/shell/KRView.h"
#include "core/sensing/KRCPUProcess.h"

#include <QtCore/QPointer>
#include <QtWidgets/QLabel>

#include <vector>

// The busiest processes, busiest first: one row each with the process's icon, its name (its
// command where it has none) and its processor use.
class KRCPUProcessesView : public KRView {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 22;
    static constexpr int kRowSpacing = 2;

    explicit KRCPUProcessesView(KRConstructionKey key);

    const std::vector<KRCPUProcess>& topProcesses() const { return topProcesses_; }
    void setTopProcesses(std::vector<KRCPUProcess> processes) {
        topProcesses_ = std::move(processes);
    }

    void setupUI() override;
    void localizeUI() override;
    void updateUI() override;

    // The name, or the command for a process without one.
    static QString titleOf(const KRCPUProcess& process);
    // "12.3%" for a use of 12.34 percent.
    static QString valueOf(const KRCPUProcess& process);

    QLabel* sectionField() const { return sectionField_; }
    KRCellTableView* tableView() const { return tableView_; }

private:
    static QWidget* loadNib(KRCPUProcessesView& owner);
    static const bool nibRegistered_;

    std::vector<KRCPUProcess> topProcesses_;
    QPointer<QLabel> sectionField_;
    QPointer<KRCellTableView> tableView_;
};
