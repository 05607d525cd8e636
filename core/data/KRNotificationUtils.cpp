/*
 * Adds the app mode to a copy of the caller's userInfo inside the queued block and posts the
 * result through the distributed notification center.
 */
#include "core/data/KRNotificationUtils.h"

#include "core/data/KRDataManager.h"
#include "platform/foundation/KRDistributedNotificationCenter.h"
#include "platform/foundation/KRMainQueue.h"

void KRNotificationUtils::postGlobalNotification(const QString& name) {
    postGlobalNotification(name, QVariantMap());
}

void KRNotificationUtils::postGlobalNotification(const QString& name, const QVariantMap& userInfo) {
    KRMainQueue::async([name, userInfo] {
        QVariantMap info = userInfo;
        // Inserted last, so an appMode entry passed by the caller is replaced.
        info.insert(QString::fromLatin1(appModeKey),
                    QVariant::fromValue<uint>(KRDataManager::appMode()));
        KRDistributedNotificationCenter::defaultCenter().postNotification(name, info);
    });
}
