#pragma once

#include "core/data/KRDataBinding.h"
#include "core/data/KRError.h"
#include "core/data/KRNotificationDataStore.h"

#include <QtCore/QList>

#include <memory>
#include <optional>

class KRNotification;
class KRSensorEntity;

// The alert rules the alert rules screen shows, as the store last announced them from any
// process, mirrored in a binding; the edits go to the store. Main thread only.
class KRNotificationViewModel : public KRNotificationDataStoreDelegate {
public:
    using Notifications = QList<std::shared_ptr<KRNotification>>;

    // Over the data manager's store.
    static std::shared_ptr<KRNotificationViewModel> create();
    // Reads the store's rules and joins its delegates.
    static std::shared_ptr<KRNotificationViewModel>
    create(std::shared_ptr<KRNotificationDataStore> store);

    const Notifications& notifications() const { return notifications_; }
    KRDataBinding<Notifications>& notificationsBinding() { return notificationsBinding_; }

    void notificationDataStoreNotificationsDidChange(const Notifications& notifications) override;

    // The store's re-targeting: false when the rule is not in the list or there is no target;
    // false with the duplicate error (when asked for) when a rule watches the target already.
    bool updateSensor(const std::shared_ptr<KRSensorEntity>& sensor, bool isAnySensor,
                      const std::shared_ptr<KRNotification>& notification,
                      std::optional<KRError>* error);
    void updateNotification(const std::shared_ptr<KRNotification>& notification);
    void removeNotification(const std::shared_ptr<KRNotification>& notification);
    // A rule for the first temperature sensor without one; null when there is none.
    std::shared_ptr<KRNotification> createNewSensorNotification();

private:
    struct Key {
        explicit Key() = default;
    };

public:
    KRNotificationViewModel(Key, std::shared_ptr<KRNotificationDataStore> store);

private:
    std::shared_ptr<KRNotificationDataStore> store_;
    Notifications notifications_;
    KRDataBinding<Notifications> notificationsBinding_;
};
