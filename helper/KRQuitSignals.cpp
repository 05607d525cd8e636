/*
 * Turns termination signals into a normal end of the event loop. The handler writes to one end of
 * a socket pair; a notifier on the other end wakes the event loop, which drains it and quits. The
 * pair is global because a signal handler is given no object.
 */
#include "helper/KRQuitSignals.h"

#include <QtCore/QCoreApplication>

#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int pipeEnds[2] = {-1, -1};

void handle(int) {
    const char byte = 1;
    // Nothing else is safe in a signal handler; a full pipe already holds a quit.
    [[maybe_unused]] const ssize_t written = ::write(pipeEnds[0], &byte, 1);
}

} // namespace

KRQuitSignals::KRQuitSignals(QObject* parent) : QObject(parent) {
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, pipeEnds) != 0) {
        std::perror("Kelvara Helper: no quit signal pipe");
        return;
    }
    notifier_ = std::make_unique<QSocketNotifier>(pipeEnds[1], QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, &KRQuitSignals::signalArrived);
    // The handlers go in last, once the pair and its notifier exist.
    struct sigaction action {};
    action.sa_handler = handle;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        sigaction(signal, &action, nullptr);
    }
}

KRQuitSignals::~KRQuitSignals() {
    if (!notifier_) {
        return;
    }
    // The default actions return before the ends are closed, so the handler cannot write to a
    // closed descriptor.
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        std::signal(signal, SIG_DFL);
    }
    notifier_.reset();
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
    pipeEnds[0] = pipeEnds[1] = -1;
}

void KRQuitSignals::signalArrived() {
    char bytes[16];
    // Several signals may have queued bytes; the non-blocking read ends the loop once none are
    // left.
    while (::read(pipeEnds[1], bytes, sizeof bytes) > 0) {
    }
    QCoreApplication::quit();
}
