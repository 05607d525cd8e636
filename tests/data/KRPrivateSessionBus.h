#pragma once

#include "tests/support/KRTestProcess.h"

#include <QtCore/QDeadlineTimer>
#include <QtCore/QProcess>
#include <QtCore/QString>
#include <QtCore/QThread>
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusConnectionInterface>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <unistd.h>
#include <vector>

// A session bus of this test process alone. Test processes run in parallel on one shared bus,
// so tests that count the system's fixed-name broadcasts would hear each other; made before the
// process first touches the bus, this gives the test its own. A process never changes the bus it
// connected to, so there is one daemon per process, kept until the process ends; a program that
// runs several tests in its process starts it before the first of them. A program whose tests run
// without a session bus gets none.
class KRPrivateSessionBus {
public:
    KRPrivateSessionBus() : address_(processBusAddress()) {
        if (!address_.isEmpty()) {
            setenv("DBUS_SESSION_BUS_ADDRESS", address_.toLocal8Bit().constData(), 1);
        }
    }
    // What the test left on the bus goes with it, as it went when the bus was the test's alone:
    // the services the bus started on demand and any other peer still connected.
    ~KRPrivateSessionBus() {
        if (address_.isEmpty()) {
            return;
        }
        // Asked of this daemon itself: the process may be on another bus, which others share.
        const QString name = QStringLiteral("kelvara-private-bus-peers");
        std::vector<pid_t> peers;
        {
            QDBusConnection bus = QDBusConnection::connectToBus(address_, name);
            QDBusConnectionInterface* daemon = bus.isConnected() ? bus.interface() : nullptr;
            const QStringList names =
                daemon ? daemon->registeredServiceNames().value() : QStringList();
            for (const QString& peer : names) {
                const uint pid =
                    peer.startsWith(QLatin1Char(':')) ? daemon->servicePid(peer).value() : 0;
                if (pid != 0 && pid != uint(::getpid()) && ::kill(pid_t(pid), SIGTERM) == 0) {
                    peers.push_back(pid_t(pid));
                }
            }
        }
        QDBusConnection::disconnectFromBus(name);
        // Gone before the next test asks for the names they held.
        QDeadlineTimer deadline(5000);
        while (!deadline.hasExpired() && std::any_of(peers.begin(), peers.end(), [](pid_t pid) {
            return ::kill(pid, 0) == 0;
        })) {
            QThread::msleep(10);
        }
    }
    KRPrivateSessionBus(const KRPrivateSessionBus&) = delete;
    KRPrivateSessionBus& operator=(const KRPrivateSessionBus&) = delete;

    // Without any bus, what the test posts stays in its process: as private as a bus of its own.
    bool isValid() const { return !address_.isEmpty() || KRTestProcess::isWithoutSessionBus(); }

private:
    struct Daemon {
        Daemon() {
            process.start(QStringLiteral("dbus-daemon"),
                          {QStringLiteral("--session"), QStringLiteral("--nofork"),
                           QStringLiteral("--print-address=1")});
            if (process.waitForStarted() && process.waitForReadyRead(5000)) {
                address = QString::fromLocal8Bit(process.readLine().trimmed());
            }
        }
        ~Daemon() {
            process.terminate();
            process.waitForFinished(2000);
        }
        QProcess process;
        QString address;
    };

    static QString processBusAddress() {
        if (KRTestProcess::isWithoutSessionBus()) {
            return QString();
        }
        static Daemon daemon;
        return daemon.address;
    }

    QString address_;
};

// A program that uses the private bus and runs several tests in one process starts it at once.
inline const bool krPrivateSessionBusForSeveralTests =
    KRTestProcess::addSetUp([] { KRPrivateSessionBus bus; });
