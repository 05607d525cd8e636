/*
 * Keeps a copy of the store's rule list for the screen and passes edits on to the store. Edits do
 * not touch the copy's list themselves; it is replaced when the store announces a change. Models
 * are made through create, which also joins them to the store's delegates.
 */
#include "app/main/KRNotificationViewModel.h"

#include "core/data/KRDataManager.h"
#include "core/data/KRNotification.h"

std::shared_ptr<KRNotificationViewModel> KRNotificationViewModel::create() {
    return create(KRDataManager::shared().notificationDataStore());
}

std::shared_ptr<KRNotificationViewModel>
KRNotificationViewModel::create(std::shared_ptr<KRNotificationDataStore> store) {
    auto model = std::make_shared<KRNotificationViewModel>(Key(), std::move(store));
    // Joined here and not in the constructor, because no shared pointer to the model exists until
    // construction is over.
    model->store_->addDelegate(model);
    return model;
}

// The parameter is moved from first, so the list has to be read through store_, which is declared
// before the other two members.
KRNotificationViewModel::KRNotificationViewModel(Key,
                                                 std::shared_ptr<KRNotificationDataStore> store)
    : store_(std::move(store)), notifications_(store_->notifications()),
      notificationsBinding_(notifications_) {}

void KRNotificationViewModel::notificationDataStoreNotificationsDidChange(
    const Notifications& notifications) {
    // Replaced before the binding is set, because a bound callback reads the list through
    // notifications() and would otherwise still find the old one.
    notifications_ = notifications;
    notificationsBinding_.setValue(notifications);
}

bool KRNotificationViewModel::updateSensor(const std::shared_ptr<KRSensorEntity>& sensor,
                                           bool isAnySensor,
                                           const std::shared_ptr<KRNotification>& notification,
                                           std::optional<KRError>* error) {
    // The store fills the error in only when it refuses a target that is taken; it never makes
    // one of code 0.
    KRError reported = KRError::errorWithCode(0, QString());
    const bool updated = store_->updateSensor(sensor, isAnySensor, notification, &reported);
    // A code still at 0 means the refusal had another cause, so the caller's error stays empty and
    // it can tell the cases apart.
    if (!updated && error && reported.code() != 0) {
        *error = reported;
    }
    return updated;
}

void KRNotificationViewModel::updateNotification(
    const std::shared_ptr<KRNotification>& notification) {
    store_->updateNotification(notification);
}

void KRNotificationViewModel::removeNotification(
    const std::shared_ptr<KRNotification>& notification) {
    store_->removeNotification(notification);
}

std::shared_ptr<KRNotification> KRNotificationViewModel::createNewSensorNotification() {
    return store_->createNewSensorNotification();
}
