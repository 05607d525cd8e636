#include "platform/foundation/KRDistributedNotificationCenter.h"

#include "platform/foundation/KRDBusVariant.h"
#include "platform/foundation/KRMainQueue.h"
#include "platform/process/KRSharedStateReset.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtCore/QRegularExpression>
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusMessage>

#include <algorithm>
#include <cstdio>
#include <exception>

namespace {

const QString kPath = QStringLiteral("/com/quellar/caldrix/Notifications");
const QString kInterface = QStringLiteral("com.quellar.caldrix.Notifications");

std::mutex centerMutex;
QPointer<KRDistributedNotificationCenter> centerInstance;

} // namespace

KRDistributedNotificationCenter& KRDistributedNotificationCenter::defaultCenter() {
    std::lock_guard lock(centerMutex);
    if (!centerInstance) {
        QCoreApplication* app = QCoreApplication::instance();
        auto* center = new KRDistributedNotificationCenter(nullptr);
        if (app) {
            // Signals are dispatched on the main thread, whoever made the centre.
            center->moveToThread(app->thread());
            center->setParent(app);
        }
        centerInstance = center;
        KRSharedStateReset::add([] {
            std::lock_guard lock(centerMutex);
            if (centerInstance) {
                std::exchange(centerInstance, nullptr)->deleteLater();
            }
        });
    }
    return *centerInstance;
}

KRDistributedNotificationCenter* KRDistributedNotificationCenter::existingCenter() {
    std::lock_guard lock(centerMutex);
    return centerInstance.data();
}

KRDistributedNotificationCenter::KRDistributedNotificationCenter(QObject* parent)
    : QObject(parent) {
    busAvailable_ = QDBusConnection::sessionBus().isConnected();
    if (!busAvailable_) {
        std::fprintf(stderr, "Kelvara: no session bus; notifications stay in this process\n");
    }
}

bool KRDistributedNotificationCenter::isValidName(const QString& name) {
    // One first character and up to 254 more give D-Bus's limit of 255. Dots are refused:
    // "themeChanged" passes, "theme.changed" does not.
    static const QRegularExpression member(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]{0,254}$"));
    return member.match(name).hasMatch();
}

void KRDistributedNotificationCenter::addObserver(
    const std::shared_ptr<KRDistributedNotificationObserver>& observer, const QString& name) {
    if (!observer || !isValidName(name)) {
        return;
    }
    bool connect = false;
    {
        std::lock_guard lock(mutex_);
        std::erase_if(registrations_, [](const Registration& r) { return r.observer.expired(); });
        for (const Registration& r : registrations_) {
            if (r.name == name && r.observer.lock() == observer) {
                return;
            }
        }
        registrations_.push_back({name, observer});
        // Names stay in listening_ when their observers leave, so observing a name again does not
        // connect a second time, which would deliver each signal twice.
        connect = busAvailable_ && !listening_.contains(name);
        if (connect) {
            listening_.insert(name);
        }
    }
    if (connect && !QDBusConnection::sessionBus().connect(QString(), kPath, kInterface, name, this,
                                                          SLOT(signalReceived(QDBusMessage)))) {
        std::fprintf(stderr, "Kelvara: cannot listen for %s on the session bus\n",
                     qPrintable(name));
    }
}

void KRDistributedNotificationCenter::removeObserver(
    const KRDistributedNotificationObserver* observer) {
    std::lock_guard lock(mutex_);
    std::erase_if(registrations_, [observer](const Registration& r) {
        const auto live = r.observer.lock();
        // An observer that calls this from its destructor has already expired, so lock() gives
        // null and the first test is what drops its registration.
        return !live || live.get() == observer;
    });
}

bool KRDistributedNotificationCenter::postNotification(const QString& name,
                                                       const QVariantMap& userInfo) {
    if (!isValidName(name)) {
        std::fprintf(stderr, "Kelvara: %s cannot be posted (not a valid notification name)\n",
                     qPrintable(name));
        return false;
    }
    QStringList dropped;
    const QVariantMap sendable = KRDBusVariant::sendable(userInfo, &dropped);
    if (!dropped.isEmpty()) {
        std::fprintf(stderr, "Kelvara: %s: left out values the bus cannot carry: %s\n",
                     qPrintable(name), qPrintable(dropped.join(QStringLiteral(", "))));
    }
    if (!busAvailable_) {
        KRMainQueue::async([this, name, sendable] { deliver(name, sendable); });
        return true;
    }
    QDBusMessage signal = QDBusMessage::createSignal(kPath, kInterface, name);
    signal << sendable;
    // Success means that the message was queued for sending, not that anyone has received it.
    if (!QDBusConnection::sessionBus().send(signal)) {
        std::fprintf(stderr, "Kelvara: %s could not be sent on the session bus\n",
                     qPrintable(name));
        return false;
    }
    return true;
}

void KRDistributedNotificationCenter::signalReceived(const QDBusMessage& message) {
    const QList<QVariant> arguments = message.arguments();
    deliver(message.member(),
            arguments.isEmpty() ? QVariantMap() : KRDBusVariant::toPlainMap(arguments.first()));
}

void KRDistributedNotificationCenter::deliver(const QString& name, const QVariantMap& userInfo) {
    // Strong references are gathered under the lock and called after it is released. An observer
    // may therefore add or remove observers from its callback without deadlocking on mutex_, and
    // none is destroyed halfway through its call. One removed during the round can still be called
    // once.
    std::vector<std::shared_ptr<KRDistributedNotificationObserver>> observers;
    {
        std::lock_guard lock(mutex_);
        for (const Registration& r : registrations_) {
            if (r.name == name) {
                if (auto live = r.observer.lock()) {
                    observers.push_back(std::move(live));
                }
            }
        }
    }
    for (const auto& observer : observers) {
        // Nothing may throw through the event loop.
        try {
            observer->distributedNotificationReceived(name, userInfo);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "Kelvara: observer of %s failed: %s\n", qPrintable(name),
                         e.what());
        } catch (...) {
            std::fprintf(stderr, "Kelvara: observer of %s failed\n", qPrintable(name));
        }
    }
}
