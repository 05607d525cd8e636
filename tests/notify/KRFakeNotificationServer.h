#pragma once

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariantMap>
#include <QtDBus/QDBusConnection>

// A notification server on a connection of its own to the test's session bus: it claims
// org.freedesktop.Notifications, answers with the capabilities it was given, records every
// Notify and CloseNotification, and sends ActionInvoked and NotificationClosed when told to.
class KRFakeNotificationServer : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    struct Call {
        QString appName;
        uint replacesId = 0;
        QString appIcon;
        QString summary;
        QString body;
        QStringList actions;
        QVariantMap hints;
        int expireTimeout = 0;
        uint id = 0;
    };

    static QStringList allCapabilities();

    explicit KRFakeNotificationServer(QStringList capabilities = allCapabilities());
    ~KRFakeNotificationServer() override;

    // Claims the name; false when that failed.
    bool start();
    // Leaves the bus, as a server that quits.
    void stop();

    const QList<Call>& calls() const { return calls_; }
    const QList<uint>& closeRequests() const { return closeRequests_; }
    int capabilityQueries() const { return capabilityQueries_; }

    void invokeAction(uint id, const QString& actionKey) { emit ActionInvoked(id, actionKey); }
    void close(uint id, uint reason) { emit NotificationClosed(id, reason); }

public slots:
    QStringList GetCapabilities();
    uint Notify(const QString& appName, uint replacesId, const QString& appIcon,
                const QString& summary, const QString& body, const QStringList& actions,
                const QVariantMap& hints, int expireTimeout);
    void CloseNotification(uint id);
    QString GetServerInformation(QString& vendor, QString& version, QString& specVersion);

signals:
    void ActionInvoked(uint id, const QString& actionKey);
    void NotificationClosed(uint id, uint reason);

private:
    QStringList capabilities_;
    QString connectionName_;
    bool connected_ = false;
    QList<Call> calls_;
    QList<uint> closeRequests_;
    int capabilityQueries_ = 0;
    uint nextId_ = 1;
};
