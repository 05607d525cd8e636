#pragma once

#include <QtCore/QProcess>
#include <QtCore/QString>

#include <cstdlib>

// A session bus of this test process alone. Test processes run in parallel on one shared bus,
// so tests that count the system's fixed-name broadcasts would hear each other; made before the
// process first touches the bus, this gives the test its own.
class KRPrivateSessionBus {
public:
    KRPrivateSessionBus() {
        daemon_.start(QStringLiteral("dbus-daemon"),
                      {QStringLiteral("--session"), QStringLiteral("--nofork"),
                       QStringLiteral("--print-address=1")});
        if (daemon_.waitForStarted() && daemon_.waitForReadyRead(5000)) {
            address_ = QString::fromLocal8Bit(daemon_.readLine().trimmed());
            setenv("DBUS_SESSION_BUS_ADDRESS", address_.toLocal8Bit().constData(), 1);
        }
    }
    ~KRPrivateSessionBus() {
        daemon_.terminate();
        daemon_.waitForFinished(2000);
    }
    KRPrivateSessionBus(const KRPrivateSessionBus&) = delete;
    KRPrivateSessionBus& operator=(const KRPrivateSessionBus&) = delete;

    bool isValid() const { return !address_.isEmpty(); }

private:
    QProcess daemon_;
    QString address_;
};
