/*
 * Subscribes to the login manager's PrepareForSleep signal on the system bus and turns its wake
 * half into the base class's didWake.
 */
#include "platform/power/KRLogindWakeSource.h"

#include <QtDBus/QDBusConnection>

KRLogindWakeSource::KRLogindWakeSource(QObject* parent) : KRWakeSource(parent) {
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected()) {
        return;
    }
    listening_ = bus.connect(QStringLiteral("org.freedesktop.login1"),
                             QStringLiteral("/org/freedesktop/login1"),
                             QStringLiteral("org.freedesktop.login1.Manager"),
                             QStringLiteral("PrepareForSleep"), this, SLOT(prepareForSleep(bool)));
}

void KRLogindWakeSource::prepareForSleep(bool sleeping) {
    // True arrives before the machine sleeps and is dropped.
    if (!sleeping) {
        notifyWake();
    }
}
