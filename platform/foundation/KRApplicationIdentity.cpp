#include "platform/foundation/KRApplicationIdentity.h"

#include "platform/foundation/KRAppleEventManager.h"
#include "platform/foundation/KRBundle.h"
#include "platform/foundation/KRMainQueue.h"
#include "platform/foundation/KRWorkspace.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusConnectionInterface>
#include <QtDBus/QDBusMessage>

#include <cstdio>

namespace {

// A QPointer, so current returns null once the identity object is destroyed.
QPointer<KRApplicationIdentity> currentIdentity;

// Sends one method call to the owner of the name and blocks until it answers, fails or 10000 ms
// pass; the content of the reply is not used. error may be null and is written only on failure.
bool callOwner(const QString& bundleIdentifier, const QString& method,
               const QVariantList& arguments, QString* error) {
    QDBusMessage call =
        QDBusMessage::createMethodCall(bundleIdentifier, KRApplicationIdentity::objectPath,
                                       KRApplicationIdentity::interfaceName, method);
    call.setArguments(arguments);
    // Otherwise the bus could start a service for an unowned name instead of reporting that nobody
    // owns it.
    call.setAutoStartService(false);
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 10000);
    if (reply.type() == QDBusMessage::ReplyMessage) {
        return true;
    }
    if (error) {
        *error = reply.errorMessage().isEmpty()
                     ? QStringLiteral("no answer from %1").arg(bundleIdentifier)
                     : reply.errorMessage();
    }
    return false;
}

} // namespace

KRApplicationIdentity::KRApplicationIdentity(QObject* parent) : QObject(parent) {}

KRApplicationIdentity::~KRApplicationIdentity() {
    // An object that never claimed a name must not withdraw the registrations of one that did, as
    // both share the process's session-bus connection.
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
    // The bus itself tells its end, as a signal of the connection that no other process sends.
    bus.connect(QString(), QStringLiteral("/org/freedesktop/DBus/Local"),
                QStringLiteral("org.freedesktop.DBus.Local"), QStringLiteral("Disconnected"), this,
                SLOT(busDisconnected()));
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

bool KRApplicationIdentity::openURLInRunningApplication(const QString& bundleIdentifier,
                                                        const QString& url, QString* error) {
    return callOwner(bundleIdentifier, QStringLiteral("OpenURL"), {url}, error);
}

bool KRApplicationIdentity::reopenRunningApplication(const QString& bundleIdentifier,
                                                     QString* error) {
    return callOwner(bundleIdentifier, QStringLiteral("Reopen"), {}, error);
}

void KRApplicationIdentity::OpenURL(const QString& url) {
    KRAppleEventManager::shared().dispatch(
        {KRAppleEventManager::kInternetEventClass, KRAppleEventManager::kGetURLEventID, url});
}

void KRApplicationIdentity::Reopen() {
    KRAppleEventManager::shared().dispatch(
        {KRAppleEventManager::kCoreEventClass, KRAppleEventManager::kReopenApplicationEventID, {}});
}

void KRApplicationIdentity::busDisconnected() {
    std::fprintf(stderr, "Kelvara: %s lost its session bus and quits\n", qPrintable(claimed_));
    Quit();
}

// The handler is copied into the queued call, so replacing it or destroying this object before the
// call runs does not affect it.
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
