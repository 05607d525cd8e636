#pragma once

#include <QtCore/QObject>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <memory>
#include <mutex>
#include <vector>

class QDBusMessage;

class KRDistributedNotificationObserver {
public:
    virtual ~KRDistributedNotificationObserver() = default;
    virtual void distributedNotificationReceived(const QString& name,
                                                 const QVariantMap& userInfo) = 0;
};

// Notifications between the processes of one user: one session-bus signal per notification
// name, the userInfo as its a{sv} argument. Every process that observes a name hears every post
// of it, the poster included, on its main thread, after the poster's current work. One centre
// per process: it fans a signal out to its observers in registration order and forgets
// observers that are gone. Without a session bus, posts still reach this process's observers.
class KRDistributedNotificationCenter : public QObject {
    Q_OBJECT
public:
    // Made on first use; lives as long as the application object.
    static KRDistributedNotificationCenter& defaultCenter();
    // The centre when one was made and still lives; never makes one (for teardown).
    static KRDistributedNotificationCenter* existingCenter();

    // Held weakly; one registration per observer and name.
    void addObserver(const std::shared_ptr<KRDistributedNotificationObserver>& observer,
                     const QString& name);
    void removeObserver(const KRDistributedNotificationObserver* observer);

    // Sends the signal; false (with a line on stderr) when the name cannot be a signal name or
    // the message could not be sent. Values the bus cannot carry are left out and reported.
    bool postNotification(const QString& name, const QVariantMap& userInfo = QVariantMap());

    // A notification name must also be a valid D-Bus member name.
    static bool isValidName(const QString& name);

private slots:
    void signalReceived(const QDBusMessage& message);

private:
    explicit KRDistributedNotificationCenter(QObject* parent);
    void deliver(const QString& name, const QVariantMap& userInfo);

    struct Registration {
        QString name;
        std::weak_ptr<KRDistributedNotificationObserver> observer;
    };

    std::mutex mutex_;
    std::vector<Registration> registrations_;
    QSet<QString> listening_;
    bool busAvailable_ = false;
};
