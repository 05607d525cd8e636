/*
 * Runs the start-up sequence and passes incoming URLs on as deep link notifications. Links that
 * arrive before the data set is ready wait in a list, which dataManagerDataSetReady empties in
 * order of arrival; later ones are posted directly. The order in applicationDidFinishLaunching
 * matters: the window exists before this object registers with the data manager, and the event
 * handlers are installed last, once the ready flag has been read.
 */
#include "app/main/AppDelegate.h"

#include "app/main/KRFlowManager.h"
#include "app/main/KRMenuController.h"
#include "app/main/KRStoryboardExtension.h"
#include "app/main/KRWindowController.h"
#include "app/shell/KRAnalyticsHelper.h"
#include "core/data/KRColorExtension.h"
#include "core/data/KRDataManager.h"
#include "core/data/KRThemeManager.h"
#include "platform/foundation/KRAppleEventManager.h"
#include "platform/ui/KRLocalNotificationCenter.h"
#include "platform/ui/KRNotificationBlockObserver.h"
#include "platform/ui/KRPalette.h"

#include <cstdio>

AppDelegate::AppDelegate() : menuController_(std::make_unique<KRMenuController>()) {}

AppDelegate::~AppDelegate() {
    // The handlers capture this object, so they are removed before its members are destroyed.
    KRAppleEventManager& events = KRAppleEventManager::shared();
    events.removeEventHandler(KRAppleEventManager::kInternetEventClass,
                              KRAppleEventManager::kGetURLEventID);
    events.removeEventHandler(KRAppleEventManager::kCoreEventClass,
                              KRAppleEventManager::kReopenApplicationEventID);
}

void AppDelegate::applicationDidFinishLaunching() {
    KRAnalyticsHelper::shared().initializeTracking();
    KRFlowManager::shared().setupWith();

    // The toolkit's own widgets follow the appearance the views draw in.
    KRPalette::apply(KRThemeManager::isDarkMode(), KRColorExtension::appBlueColor());
    themeObserver_ = KRNotificationBlockObserver::observe(
        QString::fromLatin1(KRThemeManager::themeDidChangeNotification), [](const QVariantMap&) {
            KRPalette::apply(KRThemeManager::isDarkMode(), KRColorExtension::appBlueColor());
        });

    std::unique_ptr<QWidget> controller = KRStoryboardExtension::main().newControllerWithId(
        KRWindowController::kStoryboardIdentifier);
    // The cast gives null for another type of widget. For a moment both pointers own the same
    // window, so release() must follow a successful cast or it would be deleted twice; after a
    // failed one, controller still deletes the widget.
    windowController_.reset(qobject_cast<KRWindowController*>(controller.get()));
    if (windowController_) {
        controller.release();
        menuController_->setupApplicationMenu(*windowController_->menuBar());
        windowController_->showWindow();
    }
    menuController_->updateUI();

    // After the window's sidebar, so a link finds the sidebar's rows of the built data set.
    KRDataManager::shared().addDelegate(delegateHandle_.as<KRDataManagerDelegate>(this));
    // Covers a data set that was finished before the registration above.
    dataSetReady_ = KRDataManager::shared().dataSetReady();
    KRAppleEventManager& events = KRAppleEventManager::shared();
    events.setEventHandler(KRAppleEventManager::kInternetEventClass,
                           KRAppleEventManager::kGetURLEventID,
                           [this](const KRAppleEvent& event) { handleAppleEvent(event); });
    events.setEventHandler(KRAppleEventManager::kCoreEventClass,
                           KRAppleEventManager::kReopenApplicationEventID,
                           [this](const KRAppleEvent&) { handleReopenEvent(); });
}

QString AppDelegate::deepLinkPathFromURL(const QString& url) {
    QString path = url;
    return path.replace(kURLSchemePrefix, QStringLiteral("/"));
}

void AppDelegate::handleAppleEvent(const KRAppleEvent& event) {
    // An event whose direct object is not a string is dropped.
    if (event.directObject.typeId() != QMetaType::QString) {
        return;
    }
    const QString path = deepLinkPathFromURL(event.directObject.toString());
    if (!dataSetReady_) {
        pendingDeepLinks_.append(path);
        return;
    }
    postDeepLink(path);
}

void AppDelegate::postDeepLink(const QString& path) {
    KRLocalNotificationCenter::defaultCenter().postNotification(
        kApplicationDidReceiveDeepLinkNotification, {{kDeepLinkObjectKey, path}});
}

void AppDelegate::dataManagerDataSetReady() {
    dataSetReady_ = true;
    // With the flag set and the list emptied first, a link that arrives during the loop is posted
    // directly and cannot alter the list being walked. A repeated call finds nothing left to post.
    const QStringList pending = std::exchange(pendingDeepLinks_, {});
    for (const QString& path : pending) {
        postDeepLink(path);
    }
}

void AppDelegate::handleReopenEvent() {
    // There is no window before launch has finished, or when the storyboard gave no
    // KRWindowController.
    if (windowController_) {
        windowController_->showWindow();
    }
}
