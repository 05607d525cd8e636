#pragma once

#include "core/sensing/KRBaseReader.h"
#include "core/sensing/KRCPUProcess.h"
#include "platform/host/KRDesktopApplications.h"
#include "platform/host/KRProcessTable.h"

#include <QtCore/QString>

#include <atomic>
#include <memory>
#include <vector>

// The busiest processes by recent processor use. `read` delivers a std::vector<KRCPUProcess>
// of at most `numberOfProcesses` entries, busiest first, on the reading thread; a process of a
// desktop application carries the application's name and icon.
class KRCPUProcessReader : public KRBaseReader {
public:
    explicit KRCPUProcessReader(std::shared_ptr<KRProcessTable> table = nullptr,
                                std::shared_ptr<KRDesktopApplications> applications = nullptr);

    void read() override;

    int numberOfProcesses() const { return numberOfProcesses_.load(); }
    void setNumberOfProcesses(int count) { numberOfProcesses_.store(count); }

    // The processes of a process-status listing (a title line, then "pid share command" lines,
    // busiest first), at most `limit` of them.
    static std::vector<KRCPUProcess> processesFromOutput(const QString& output, int limit);

private:
    std::shared_ptr<KRProcessTable> table_;
    std::shared_ptr<KRDesktopApplications> applications_;
    std::atomic<int> numberOfProcesses_{10};
};
