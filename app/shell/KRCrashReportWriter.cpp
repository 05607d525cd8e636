#include "app/shell/KRCrashReportWriter.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QSysInfo>

#include <execinfo.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstring>
#include <ctime>

namespace {

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGABRT, SIGILL, SIGFPE};

// What does not change is prepared at install: the handler may only make async-signal-safe
// calls.
char reportFolder[1024];
char reportHeader[2048];
std::atomic<bool> installed{false};

// Writes decimal digits without the printf family, which a signal handler may not rely on. The
// digits come out lowest first, so 305 is stored as 5, 0, 3 and copied backwards; what does not
// fit is cut, with the last byte kept for the terminator.
void appendNumber(char* buffer, std::size_t size, long long number) {
    char digits[24];
    int length = 0;
    const bool negative = number < 0;
    // Negating as unsigned keeps the lowest long long from overflowing.
    unsigned long long value = negative ? -static_cast<unsigned long long>(number) : number;
    do {
        digits[length++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value && length < 23);
    std::size_t at = std::strlen(buffer);
    if (negative && at + 1 < size) {
        buffer[at++] = '-';
    }
    while (length > 0 && at + 1 < size) {
        buffer[at++] = digits[--length];
    }
    buffer[at] = '\0';
}

void appendText(char* buffer, std::size_t size, const char* text) {
    std::size_t at = std::strlen(buffer);
    while (*text && at + 1 < size) {
        buffer[at++] = *text++;
    }
    buffer[at] = '\0';
}

void appendTwoDigits(char* buffer, std::size_t size, long long number) {
    if (number < 10) {
        appendText(buffer, size, "0");
    }
    appendNumber(buffer, size, number);
}

// The time in UTC as "2026-12-18T09:05:00Z", worked out by hand: the C library's calendar
// functions may lock or allocate, which a signal handler must not.
void appendTime(char* buffer, std::size_t size, long long seconds) {
    long long days = seconds / 86400;
    long long secondOfDay = seconds % 86400;
    if (secondOfDay < 0) {
        secondOfDay += 86400;
        --days;
    }
    // The Gregorian date of a day count, in 400-year eras that start on 1 March 0000.
    days += 719468;
    const long long era = (days >= 0 ? days : days - 146096) / 146097;
    const long long dayOfEra = days - era * 146097;
    const long long yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const long long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const long long monthFromMarch = (5 * dayOfYear + 2) / 153;
    const long long day = dayOfYear - (153 * monthFromMarch + 2) / 5 + 1;
    const long long month = monthFromMarch < 10 ? monthFromMarch + 3 : monthFromMarch - 9;
    const long long year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
    appendNumber(buffer, size, year);
    appendText(buffer, size, "-");
    appendTwoDigits(buffer, size, month);
    appendText(buffer, size, "-");
    appendTwoDigits(buffer, size, day);
    appendText(buffer, size, "T");
    appendTwoDigits(buffer, size, secondOfDay / 3600);
    appendText(buffer, size, ":");
    appendTwoDigits(buffer, size, secondOfDay / 60 % 60);
    appendText(buffer, size, ":");
    appendTwoDigits(buffer, size, secondOfDay % 60);
    appendText(buffer, size, "Z");
}

void writeAll(int fd, const char* text, std::size_t length) {
    while (length > 0) {
        // write() may take just part of the text, so the rest is sent again until an error or a
        // zero result ends the loop.
        const ssize_t written = ::write(fd, text, length);
        if (written <= 0) {
            return;
        }
        text += written;
        length -= static_cast<std::size_t>(written);
    }
}

void handleFatalSignal(int signal) {
    const auto crashTime = static_cast<long long>(::time(nullptr));
    char path[1200] = {0};
    appendText(path, sizeof path, reportFolder);
    appendText(path, sizeof path, "/crash-");
    appendNumber(path, sizeof path, ::getpid());
    appendText(path, sizeof path, "-");
    appendNumber(path, sizeof path, crashTime);
    appendText(path, sizeof path, ".txt");
    // A new file only: whatever has that name already, a link above all, is left alone.
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) {
        char line[96] = "signal ";
        appendNumber(line, sizeof line, signal);
        appendText(line, sizeof line, "\ntime ");
        appendTime(line, sizeof line, crashTime);
        appendText(line, sizeof line, "\n");
        writeAll(fd, line, std::strlen(line));
        writeAll(fd, reportHeader, std::strlen(reportHeader));
        void* frames[64];
        const int count = ::backtrace(frames, 64);
        ::backtrace_symbols_fd(frames, count, fd);
        ::close(fd);
    }
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

} // namespace

bool KRCrashReportWriter::install(const QString& directory, const Options& options) {
    const QByteArray folder = QFile::encodeName(directory);
    if (directory.isEmpty() || folder.size() >= static_cast<qsizetype>(sizeof reportFolder)) {
        return false;
    }
    std::memcpy(reportFolder, folder.constData(), folder.size() + 1);
    QString header = QStringLiteral("process %1 (%2)\nservice %3\n")
                         .arg(QString::number(::getpid()), QCoreApplication::applicationName(),
                              options.serviceAddress);
    if (options.sendDefaultPii) {
        header += QStringLiteral("user %1\nhost %2\n")
                      .arg(QString::fromLocal8Bit(qgetenv("USER")), QSysInfo::machineHostName());
    }
    const QByteArray headerBytes = header.toUtf8().left(sizeof reportHeader - 1);
    std::memcpy(reportHeader, headerBytes.constData(), headerBytes.size());
    reportHeader[headerBytes.size()] = '\0';
    // Loads the unwinder now: the first backtrace() would otherwise allocate in the handler.
    void* warm[1];
    ::backtrace(warm, 1);
    struct sigaction action {};
    action.sa_handler = handleFatalSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND;
    for (int signal : kSignals) {
        ::sigaction(signal, &action, nullptr);
    }
    installed = true;
    return true;
}

bool KRCrashReportWriter::isInstalled() {
    return installed.load();
}
