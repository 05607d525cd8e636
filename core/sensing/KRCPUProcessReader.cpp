#include "core/sensing/KRCPUProcessReader.h"

#include "core/data/KRStringExtension.h"

#include <QtCore/QRegularExpression>

KRCPUProcessReader::KRCPUProcessReader(std::shared_ptr<KRProcessTable> table,
                                       std::shared_ptr<KRDesktopApplications> applications)
    : table_(table ? std::move(table) : std::make_shared<KRProcessTable>()),
      applications_(applications ? std::move(applications)
                                 : std::make_shared<KRDesktopApplications>()) {}

void KRCPUProcessReader::read() {
    const int limit = numberOfProcesses();
    // With a limit of 0 or less, or an empty listing, the reading ends without a delivery.
    if (limit <= 0) {
        return;
    }
    const QByteArray output = table_->listing();
    if (output.isEmpty()) {
        return;
    }
    std::vector<KRCPUProcess> processes = processesFromOutput(QString::fromUtf8(output), limit);
    std::vector<std::int64_t> pids;
    pids.reserve(processes.size());
    for (const KRCPUProcess& process : processes) {
        pids.push_back(process.pid);
    }
    // Results are matched by position, applications[i] belonging to processes[i], so pids must
    // keep the order and length of processes.
    const auto applications = applications_->applicationsOfProcesses(pids);
    for (std::size_t i = 0; i < processes.size(); ++i) {
        if (const auto& application = applications[i]) {
            processes[i].name = application->name;
            processes[i].iconName = application->iconName;
        }
    }
    deliver(processes);
}

std::vector<KRCPUProcess> KRCPUProcessReader::processesFromOutput(const QString& output,
                                                                  int limit) {
    std::vector<KRCPUProcess> processes;
    if (limit <= 0) {
        return processes;
    }
    // Compiled once for each reading thread: the listing is read every sample.
    thread_local const QRegularExpression pidPattern(QStringLiteral("^\\d+"));
    thread_local const QRegularExpression usagePattern(QStringLiteral("^[0-9,.]+ "));
    const QStringList lines = output.split(QLatin1Char('\n'));
    for (qsizetype i = 1; i < lines.size(); ++i) {
        QString line = KRStringExtension::trimWhitespace(lines.at(i));
        const QString pid = pidPattern.match(line).captured();
        if (pid.isEmpty()) {
            continue;
        }
        line = KRStringExtension::trimWhitespace(line.mid(pid.size()));
        KRCPUProcess process;
        process.pid = pid.toLongLong();
        const QString usage = usagePattern.match(line).captured();
        if (!usage.isEmpty()) {
            process.usage = QString(usage).replace(QLatin1Char(','), QLatin1Char('.')).toDouble();
            line = KRStringExtension::trimWhitespace(line.mid(usage.size()));
        }
        process.command = line;
        processes.push_back(std::move(process));
        if (static_cast<int>(processes.size()) >= limit) {
            break;
        }
    }
    return processes;
}
