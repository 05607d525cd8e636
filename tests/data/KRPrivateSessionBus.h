#pragma once

#include "tests/support/KRTestProcess.h"

#include <QtCore/QProcess>
#include <QtCore/QString>

#include <cstdlib>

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
