#include "platform/foundation/KRApplicationIdentity.h"

#include "platform/foundation/KRBundle.h"
#include "platform/foundation/KRMainQueue.h"
#include "platform/foundation/KRWorkspace.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusConnectionInterface>

#include <cstdio>

namespace {
QPointer<KRApplicationIdentity> currentIdentity;
} // namespace

KRApplicationIdentity::KRApplicationIdentity(QObject* parent) : QObject(parent) {}

KRApplicationIdentity::~KRApplicationIdentity() {
    if (!claimed_.isEmpty()) {
        QDBusConnection bus = QDBusConnection::sessionBus();
        bus.unregisterObject(objectPath);
        bus.unregisterService(claimed_);
    }
}

KRApplicationIdentity* KRApplicationIdentity::current() {
    return currentIdentity.data();
}

bool KRApplicationIdentity::claim(const QString& bundleIdentifier) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!claimed_.isEmpty() || !bus.isConnected() || !bus.interface()) {
        return false;
    }
    // The bus would confirm a name this connection holds already; it still has only one owner.
    if (bus.interface()->isServiceRegistered(bundleIdentifier).value()) {
        return false;
    }
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply =
        bus.interface()->registerService(bundleIdentifier,
                                         QDBusConnectionInterface::DontQueueService,
                                         QDBusConnectionInterface::DontAllowReplacement);
    if (!reply.isValid() || reply.value() != QDBusConnectionInterface::ServiceRegistered) {
        return false;
    }
    if (!bus.registerObject(objectPath, this, QDBusConnection::ExportScriptableSlots)) {
        std::fprintf(stderr, "Kelvara: %s cannot answer Quit on the session bus\n",
                     qPrintable(bundleIdentifier));
    }
    claimed_ = bundleIdentifier;
    currentIdentity = this;
    const KRBundle& bundle = KRBundle::mainBundle();
    if (bundle.bundleIdentifier() == bundleIdentifier) {
        KRWorkspace::registerApplication(bundle);
    }
    return true;
}

void KRApplicationIdentity::setQuitHandler(std::function<void()> handler) {
    quitHandler_ = std::move(handler);
}

void KRApplicationIdentity::Quit() {
    // Answer the call first; the application ends after its current work.
    KRMainQueue::async([handler = quitHandler_] {
        if (handler) {
            handler();
        } else {
            QCoreApplication::quit();
        }
    });
}
