/*
 * Prepares a crash report's folder and header in static buffers, then installs one handler for
 * five fatal signals. When a signal arrives, the handler builds a file name from the folder,
 * process id and seconds, writes the signal number, the header and a backtrace, and raises the
 * signal again with its default action. install() must fill the buffers before it registers the
 * handler, which reads them without a lock.
 */
#include "app/shell/KRCrashReportWriter.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDateTime>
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

// Everything the handler needs is prepared at install: it may only make async-signal-safe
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
    char path[1200] = {0};
    appendText(path, sizeof path, reportFolder);
    appendText(path, sizeof path, "/crash-");
    appendNumber(path, sizeof path, ::getpid());
    appendText(path, sizeof path, "-");
    appendNumber(path, sizeof path, static_cast<long long>(::time(nullptr)));
    appendText(path, sizeof path, ".txt");
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd >= 0) {
        char line[64] = "signal ";
        appendNumber(line, sizeof line, signal);
        appendText(line, sizeof line, "\n");
        writeAll(fd, line, std::strlen(line));
        writeAll(fd, reportHeader, std::strlen(reportHeader));
        void* frames[64];
        const int count = ::backtrace(frames, 64);
        ::backtrace_symbols_fd(frames, count, fd);
        ::close(fd);
    }
    std::signal(signal, SIG_DFL);
    // The signal is blocked while its handler runs, so this one is delivered on return and ends
    // the process with the original signal.
    std::raise(signal);
}

} // namespace

bool KRCrashReportWriter::install(const QString& directory, const Options& options) {
    const QByteArray folder = QFile::encodeName(directory);
    // A path of 1023 bytes fits with its terminator, one of 1024 is refused; refusal leaves an
    // earlier installation as it was.
    if (directory.isEmpty() || folder.size() >= static_cast<qsizetype>(sizeof reportFolder)) {
        return false;
    }
    std::memcpy(reportFolder, folder.constData(), folder.size() + 1);
    // The time is that of installation; the crash's own is in the file name.
    QString header = QStringLiteral("time %1\nprocess %2 (%3)\nservice %4\n")
                         .arg(QDateTime::currentDateTimeUtc().toString(Qt::ISODate))
                         .arg(::getpid())
                         .arg(QCoreApplication::applicationName())
                         .arg(options.serviceAddress);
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
