/*
 * Formats the clock time, the time since boot and the three load averages as one line. The load
 * averages are required, but the uptime is not: when it cannot be read or parsed, its part is left
 * out and the rest still appears.
 */
#include "platform/host/KRLoadAverage.h"

#include "platform/host/KRHostFile.h"

KRLoadAverage::KRLoadAverage(KRHostSource source) : source_(std::move(source)) {}

std::optional<QByteArray> KRLoadAverage::uptimeLine(const QDateTime& now) const {
    const auto loads = KRHostFile::read(source_.path(QStringLiteral("/proc/loadavg")));
    if (!loads) {
        return std::nullopt;
    }
    const QList<QByteArray> fields = loads->simplified().split(' ');
    if (fields.size() < 3) {
        return std::nullopt;
    }
    // The conversion only checks the fields; the line below prints their original text, so the
    // digits stay as the kernel wrote them.
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        fields.at(i).toDouble(&ok);
        if (!ok) {
            return std::nullopt;
        }
    }
    QByteArray line = now.toString(QStringLiteral("HH:mm")).toLatin1();
    const auto uptime = KRHostFile::read(source_.path(QStringLiteral("/proc/uptime")));
    bool ok = false;
    const double seconds = uptime ? uptime->split(' ').value(0).toDouble(&ok) : 0;
    if (ok && seconds >= 0) {
        // Seconds are cut to whole minutes: 267300 s is 4455 minutes, thus 3 days and 135 minutes,
        // shown as "3 days,  2:15,".
        const long long minutes = static_cast<long long>(seconds) / 60;
        const long long days = minutes / 1440;
        line += "  up ";
        if (days > 0) {
            line += QByteArray::number(days) + (days == 1 ? " day, " : " days, ");
        }
        line += QByteArray::number(minutes % 1440 / 60).rightJustified(2, ' ') + ':' +
                QByteArray::number(minutes % 60).rightJustified(2, '0') + ',';
    }
    line += " load averages: " + fields.at(0) + ' ' + fields.at(1) + ' ' + fields.at(2) + '\n';
    return line;
}
