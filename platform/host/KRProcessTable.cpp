#include "platform/host/KRProcessTable.h"

#include "platform/host/KRHostFile.h"

#include <QtCore/QFile>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <type_traits>
#include <unistd.h>
#include <vector>

namespace {

struct Entry {
    long pid = 0;
    double share = 0;
    QByteArray command;
};

// Takes the first number of the file, the seconds since boot. The result -1 marks a failure, which
// listing() tests for as a negative uptime.
double uptimeSeconds(const QString& path) {
    const auto content = KRHostFile::read(path);
    if (!content) {
        return -1;
    }
    bool ok = false;
    const double seconds = content->split(' ').value(0).toDouble(&ok);
    return ok ? seconds : -1;
}

// The name, user and system ticks and start time of one /proc/<pid>/stat line. The name is in
// parentheses and may itself hold blanks and parentheses, so the fields are counted from the
// last closing parenthesis.
bool parseStat(const QByteArray& line, QByteArray& name, std::uint64_t& cpuTicks,
               std::uint64_t& startTicks) {
    const int open = line.indexOf('(');
    const void* last = ::memrchr(line.constData(), ')', static_cast<std::size_t>(line.size()));
    const int close =
        last ? static_cast<int>(static_cast<const char*>(last) - line.constData()) : -1;
    if (open < 0 || close < open) {
        return false;
    }
    name = line.mid(open + 1, close - open - 1);
    // After the name: state (field 3), ... utime (14), stime (15), ... starttime (22).
    const char* p = line.constData() + close + 1;
    const char* end = line.constData() + line.size();
    std::uint64_t values[3] = {};
    const int wanted[3] = {14, 15, 22};
    int found = 0;
    for (int field = 3; field <= 22 && p < end; ++field) {
        while (p < end && *p == ' ') {
            ++p;
        }
        const char* token = p;
        while (p < end && *p != ' ' && *p != '\n') {
            ++p;
        }
        if (found < 3 && field == wanted[found]) {
            const auto [last, error] = std::from_chars(token, p, values[found]);
            if (error != std::errc() || last != p) {
                return false;
            }
            ++found;
        }
    }
    if (found < 3) {
        return false;
    }
    cpuTicks = values[0] + values[1];
    startTicks = values[2];
    return true;
}

// The number as printf's "%*ld" or "%*.1f" writes it, padded with blanks on the left to the
// width, without the cost of a format string for each of the hundreds of lines.
template <typename Number> void appendRightAligned(QByteArray& text, Number number, int width) {
    char digits[32];
    std::to_chars_result written;
    if constexpr (std::is_floating_point_v<Number>) {
        written =
            std::to_chars(digits, digits + sizeof digits, number, std::chars_format::fixed, 1);
    } else {
        written = std::to_chars(digits, digits + sizeof digits, number);
    }
    const auto length = static_cast<int>(written.ptr - digits);
    if (length < width) {
        text.append(width - length, ' ');
    }
    text.append(digits, length);
}

// One /proc/<pid>/stat line in a single read: the kernel writes it whole, well under the
// buffer, and a second read to see the end would make it generate the line again.
std::optional<QByteArray> readStatLine(const char* path) {
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return std::nullopt;
    }
    char buffer[4096];
    ssize_t got;
    do {
        got = ::read(fd, buffer, sizeof buffer);
    } while (got < 0 && errno == EINTR);
    ::close(fd);
    // A full buffer may hold a cut line, so it is refused like a failed or empty read.
    if (got <= 0 || static_cast<std::size_t>(got) == sizeof buffer) {
        return std::nullopt;
    }
    return QByteArray(buffer, got);
}

} // namespace

KRProcessTable::KRProcessTable(KRHostSource source)
    : source_(std::move(source)), ticksPerSecond_(static_cast<double>(::sysconf(_SC_CLK_TCK))) {
    // sysconf returns -1 on failure, and the rate is used as a divisor, so it must be positive.
    if (ticksPerSecond_ <= 0) {
        ticksPerSecond_ = 100;
    }
}

QByteArray KRProcessTable::listing() {
    const QString proc = source_.path(QStringLiteral("/proc"));
    const QByteArray procPath = QFile::encodeName(proc);
    std::lock_guard lock(mutex_);
    const double uptime = uptimeSeconds(proc + QStringLiteral("/uptime"));
    DIR* folder = ::opendir(procPath.constData());
    if (!folder || uptime < 0) {
        if (folder) {
            ::closedir(folder);
        }
        return {};
    }
    std::vector<Entry> entries;
    std::unordered_map<long, Sample> current;
    const double interval = previousUptime_ >= 0 ? uptime - previousUptime_ : 0;
    // One path, its process part and file name replaced for each file read.
    std::string path(procPath.constData(), static_cast<std::size_t>(procPath.size()));
    path += '/';
    const std::size_t folderLength = path.size();
    while (const dirent* item = ::readdir(folder)) {
        long pid = 0;
        const char* name = item->d_name;
        const char* end = name + std::char_traits<char>::length(name);
        const auto [last, error] = std::from_chars(name, end, pid);
        if (error != std::errc() || last != end) {
            continue;
        }
        path.resize(folderLength);
        path.append(name, end);
        const std::size_t baseLength = path.size();
        path += "/stat";
        const auto stat = readStatLine(path.c_str());
        Entry entry;
        Sample sample;
        if (!stat || !parseStat(*stat, entry.command, sample.cpuTicks, sample.startTicks)) {
            continue;
        }
        entry.pid = pid;
        const auto seen = previous_.find(pid);
        double ticks = static_cast<double>(sample.cpuTicks);
        double seconds = uptime - static_cast<double>(sample.startTicks) / ticksPerSecond_;
        if (seen != previous_.end() && seen->second.startTicks == sample.startTicks &&
            interval > 0) {
            ticks = static_cast<double>(sample.cpuTicks -
                                        std::min(sample.cpuTicks, seen->second.cpuTicks));
            seconds = interval;
        }
        entry.share = seconds > 0 ? ticks / ticksPerSecond_ / seconds * 100.0 : 0;
        // The kernel keeps 15 bytes of the name; the program's own first argument has it whole.
        if (entry.command.size() == 15) {
            path.resize(baseLength);
            path += "/cmdline";
            if (const auto cmdline = KRHostFile::readNative(path.c_str())) {
                QByteArray program = cmdline->left(cmdline->indexOf('\0'));
                program = program.mid(program.lastIndexOf('/') + 1);
                if (program.startsWith(entry.command)) {
                    entry.command = program;
                }
            }
        }
        current.emplace(pid, sample);
        entries.push_back(std::move(entry));
    }
    ::closedir(folder);
    previous_ = std::move(current);
    previousUptime_ = uptime;

    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        return a.share != b.share ? a.share > b.share : a.pid < b.pid;
    });
    QByteArray text("  PID  %CPU COMM\n");
    text.reserve(static_cast<qsizetype>(entries.size() * 32 + 32));
    for (const Entry& entry : entries) {
        appendRightAligned(text, entry.pid, 5);
        text.append(' ');
        appendRightAligned(text, entry.share, 5);
        text.append(' ').append(entry.command).append('\n');
    }
    return text;
}
