/*
 * Stands in for the desktop's notification service on the session bus. Qt exports the slots and
 * signals over D-Bus, so calls from a client land in lists that a test can inspect. start() has to
 * succeed before a client can reach it, and stop() or destruction gives the name up again.
 */
#include "tests/notify/KRFakeNotificationServer.h"

#include <QtCore/QUuid>
#include <QtDBus/QDBusConnectionInterface>

QStringList KRFakeNotificationServer::allCapabilities() {
    return {QStringLiteral("actions"), QStringLiteral("body"), QStringLiteral("body-markup"),
            QStringLiteral("sound")};
}

// Qt keeps connections in a process-wide table by name. The random suffix lets several servers
// exist in one process without sharing a connection.
KRFakeNotificationServer::KRFakeNotificationServer(QStringList capabilities)
    : capabilities_(std::move(capabilities)),
      connectionName_(QStringLiteral("fake-notifications-") +
                      QUuid::createUuid().toString(QUuid::Id128)) {}

KRFakeNotificationServer::~KRFakeNotificationServer() {
    stop();
}

bool KRFakeNotificationServer::start() {
    QDBusConnection bus =
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, connectionName_);
    // Set before the outcome is known, so that stop() also drops a connection whose later steps
    // failed.
    connected_ = true;
    // The checks run in order and end at the first failure. The object is exported before the name
    // is claimed, so whoever sees the name finds it answering. A name that is already owned counts
    // as a failure, not as a place in a queue.
    return bus.isConnected() &&
           bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), this,
                              QDBusConnection::ExportAllSlots |
                                  QDBusConnection::ExportAllSignals) &&
           bus.interface()
                   ->registerService(QStringLiteral("org.freedesktop.Notifications"),
                                     QDBusConnectionInterface::DontQueueService)
                   .value() == QDBusConnectionInterface::ServiceRegistered;
}

void KRFakeNotificationServer::stop() {
    if (connected_) {
        // Closing the connection makes the bus release the name, which clients see as a change of
        // owner.
        QDBusConnection::disconnectFromBus(connectionName_);
        connected_ = false;
    }
}

QStringList KRFakeNotificationServer::GetCapabilities() {
    ++capabilityQueries_;
    return capabilities_;
}

uint KRFakeNotificationServer::Notify(const QString& appName, uint replacesId,
                                      const QString& appIcon, const QString& summary,
                                      const QString& body, const QStringList& actions,
                                      const QVariantMap& hints, int expireTimeout) {
    // Records the id before it is advanced, so the entry and the reply agree: the first call gets
    // 1. A replacesId is recorded but still gets a new id.
    calls_.append(
        {appName, replacesId, appIcon, summary, body, actions, hints, expireTimeout, nextId_});
    return nextId_++;
}

void KRFakeNotificationServer::CloseNotification(uint id) {
    closeRequests_.append(id);
    // Reason 3 means closed by a CloseNotification call.
    emit NotificationClosed(id, 3);
}

QString KRFakeNotificationServer::GetServerInformation(QString& vendor, QString& version,
                                                       QString& specVersion) {
    vendor = QStringLiteral("Kelvara tests");
    version = QStringLiteral("1");
    specVersion = QStringLiteral("1.2");
    return QStringLiteral("fake");
}
