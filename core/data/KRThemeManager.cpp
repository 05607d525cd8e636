/*
 * Answers whether the dark appearance applies and passes on changes of the desktop's colour
 * scheme. The stored style is read afresh on each query, while the singleton exists to receive the
 * change signal and repost it.
 */
#include "core/data/KRThemeManager.h"

#include "core/data/KRNotificationUtils.h"
#include "platform/appearance/KRAppearanceSetting.h"
#include "platform/foundation/KRUserDefaults.h"

#include <QtCore/QCoreApplication>

#include <mutex>

KRThemeManager& KRThemeManager::shared() {
    static KRThemeManager* instance = nullptr;
    static std::once_flag once;
    std::call_once(once, [] {
        instance = new KRThemeManager();
        if (auto* app = QCoreApplication::instance()) {
            // The default connection then delivers the change on the application's thread, even if
            // another thread was first to call shared().
            instance->moveToThread(app->thread());
        }
        // Any change of the desktop's colour scheme, whoever made it.
        QObject::connect(&KRAppearanceSetting::shared(), &KRAppearanceSetting::colorSchemeChanged,
                         instance, &KRThemeManager::handleInterfaceThemeChangedNotification);
    });
    return *instance;
}

KRThemeManager::KRThemeManager() = default;

bool KRThemeManager::isDarkMode() {
    const QString style =
        KRUserDefaults::standardUserDefaults().stringForKey(QString::fromLatin1(interfaceStyleKey));
    // Tests for null, not empty: a stored empty text still overrides the desktop and means light.
    if (!style.isNull()) {
        return style == QLatin1String("Dark");
    }
    return KRAppearanceSetting::shared().colorScheme() == KRAppearanceSetting::PreferDark;
}

void KRThemeManager::handleInterfaceThemeChangedNotification() {
    KRNotificationUtils::postGlobalNotification(QString::fromLatin1(themeDidChangeNotification));
}
