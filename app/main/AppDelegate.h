#pragma once

#include "core/data/KRDataManagerDelegate.h"
#include "platform/foundation/KRAppleEvent.h"
#include "platform/ui/KRDelegateHandle.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <memory>

class KRMenuController;
class KRNotificationBlockObserver;
class KRWindowController;

// The main application's delegate: the start-up in its order, the deep links other programs
// send, and the window that closing ends the application with. Main thread only.
class AppDelegate : public KRDataManagerDelegate {
public:
    // Local; "object" in the userInfo holds the path.
    static inline const QString kApplicationDidReceiveDeepLinkNotification =
        QStringLiteral("KRApplicationDidReceiveDeepLinkNotification");
    static inline const QString kDeepLinkObjectKey = QStringLiteral("object");
    static inline const QString kURLSchemePrefix = QStringLiteral("caldrix://");

    AppDelegate();
    ~AppDelegate() override;

    void applicationWillFinishLaunching() {}
    void applicationDidFinishLaunching();
    void applicationWillTerminate() {}
    bool applicationShouldTerminateAfterLastWindowClosed() const { return true; }

    // A URL to open: its path is handed to the window once start-up is done, which includes
    // the first build of the data set, so the window routes it with all its rows.
    void handleAppleEvent(const KRAppleEvent& event);
    // The application was started again while it ran: its window comes to the front.
    void handleReopenEvent();
    void dataManagerDataSetReady() override;

    KRMenuController* menuController() const { return menuController_.get(); }
    KRWindowController* windowController() const { return windowController_.get(); }

    // Every "caldrix://" in the URL becomes "/".
    static QString deepLinkPathFromURL(const QString& url);

private:
    void postDeepLink(const QString& path);

    std::unique_ptr<KRMenuController> menuController_;
    std::unique_ptr<KRWindowController> windowController_;
    std::shared_ptr<KRNotificationBlockObserver> themeObserver_;
    QStringList pendingDeepLinks_;
    bool dataSetReady_ = false;
    KRDelegateHandle delegateHandle_;
};
