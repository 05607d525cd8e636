#pragma once

#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

// Notifications within one process: a post calls every observer of its name at once, on the
// posting thread, in registration order. An observer stays registered while its token lives.
class KRLocalNotificationCenter {
public:
    using Handler = std::function<void(const QString& name, const QVariantMap& userInfo)>;
    // Dropping the last copy of the token ends the observation.
    using Token = std::shared_ptr<void>;

    static KRLocalNotificationCenter& defaultCenter();

    [[nodiscard]] Token addObserver(const QString& name, Handler handler);
    void postNotification(const QString& name, const QVariantMap& userInfo = QVariantMap());

private:
    struct Registration {
        QString name;
        std::weak_ptr<Handler> handler;
    };

    std::mutex mutex_;
    std::vector<Registration> registrations_;
};
