/*
 * Asks another application to quit over the session bus, or signals its process directly.
 * terminate uses the Quit method; the two signalling calls go through sendSignal, unless the
 * object stands for this process, where both fall back to terminate. A true result means the
 * request was handed over, not that the application has ended.
 */
#include "platform/foundation/KRRunningApplication.h"

#include "platform/foundation/KRApplicationIdentity.h"

#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusConnectionInterface>
#include <QtDBus/QDBusMessage>

#include <sys/syscall.h>
#include <unistd.h>

#include <csignal>

namespace {

int openProcessHandle(pid_t pid) {
    return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
}

bool signalProcessHandle(int handle, int signal) {
    return ::syscall(SYS_pidfd_send_signal, handle, signal, nullptr, 0) == 0;
}

} // namespace

KRRunningApplication::KRRunningApplication(QString bundleIdentifier, pid_t processIdentifier,
                                           uid_t owner, bool current)
    : bundleIdentifier_(std::move(bundleIdentifier)), processIdentifier_(processIdentifier),
      owner_(owner), current_(current) {}

bool KRRunningApplication::terminate() const {
    if (current_) {
        if (KRApplicationIdentity* identity = KRApplicationIdentity::current()) {
            identity->Quit();
            return true;
        }
        return false;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        bundleIdentifier_, KRApplicationIdentity::objectPath, KRApplicationIdentity::interfaceName,
        QStringLiteral("Quit"));
    // A Quit message must not make the bus launch an application that has already gone.
    call.setAutoStartService(false);
    // Sends without waiting for a reply.
    return QDBusConnection::sessionBus().send(call);
}

bool KRRunningApplication::signalTerminate() const {
    return current_ ? terminate() : sendSignal(SIGTERM);
}

bool KRRunningApplication::forceTerminate() const {
    return current_ ? terminate() : sendSignal(SIGKILL);
}

bool KRRunningApplication::sendSignal(int signal) const {
    // Zero or a negative number names no single process.
    if (processIdentifier_ <= 0 || owner_ != getuid()) {
        return false;
    }
    // A process handle, then a check that the name still belongs to that process, so a reused
    // process number is never signalled.
    const int handle = openProcessHandle(processIdentifier_);
    if (handle < 0) {
        return false;
    }
    bool sent = false;
    QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
    // The handle is opened before this check: if the process exits afterwards, the send fails
    // instead of reaching a newer process with the same number.
    if (bus &&
        bus->servicePid(bundleIdentifier_).value() == static_cast<uint>(processIdentifier_)) {
        sent = signalProcessHandle(handle, signal);
    }
    ::close(handle);
    return sent;
}
