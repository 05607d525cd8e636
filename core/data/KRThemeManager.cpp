/*
 * Creates the manager on first demand, decides between light and dark, and turns each
 * colour-scheme signal into a global notification. The connection made in shared() starts the
 * relay, so a process that never calls it reposts nothing; isDarkMode() is static and needs no
 * manager.
 */
#include "core/data/KRThemeManager.h"

#include "core/data/KRNotificationUtils.h"
#include "platform/appearance/KRAppearanceSetting.h"
#include "platform/foundation/KRUserDefaults.h"
#include "platform/process/KRSharedStateReset.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>

#include <mutex>

KRThemeManager& KRThemeManager::shared() {
    // Never destroyed in the applications; the tests' reset lets it go with the posted deletes.
    static std::mutex mutex;
    static QPointer<KRThemeManager> instance;
    std::lock_guard lock(mutex);
    if (!instance) {
        instance = new KRThemeManager();
        KRSharedStateReset::add([] {
            std::lock_guard lock(mutex);
            if (instance) {
                // The pointer is cleared before the delete is posted, so a call to shared() in
                // between builds a new manager instead of returning the dying one.
                std::exchange(instance, nullptr)->deleteLater();
            }
        });
        if (auto* app = QCoreApplication::instance()) {
            // The first call may come from a worker thread. Living in the application's thread,
            // the manager gets signals from other threads through that thread's event loop.
            instance->moveToThread(app->thread());
        }
        // Any change of the desktop's colour scheme, whoever made it.
        QObject::connect(&KRAppearanceSetting::shared(), &KRAppearanceSetting::colorSchemeChanged,
                         instance, &KRThemeManager::handleInterfaceThemeChangedNotification);
    }
    return *instance;
}

KRThemeManager::KRThemeManager() = default;

bool KRThemeManager::isDarkMode() {
    const QString style =
        KRUserDefaults::standardUserDefaults().stringForKey(QString::fromLatin1(interfaceStyleKey));
    if (!style.isNull()) {
        return style == QLatin1String("Dark");
    }
    return KRAppearanceSetting::shared().colorScheme() == KRAppearanceSetting::PreferDark;
}

void KRThemeManager::handleInterfaceThemeChangedNotification() {
    KRNotificationUtils::postGlobalNotification(QString::fromLatin1(themeDidChangeNotification));
}
