#include "core/data/KRAppLauncher.h"
#include "menubar/AppDelegate.h"
#include "platform/foundation/KRApplicationIdentity.h"
#include "platform/ui/KRNibRegistry.h"

#include <QtCore/QTimer>
#include <QtDBus/QDBusConnection>
#include <QtWidgets/QApplication>

#include <cstdio>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("Kelvara Menu"));
    // Closing a panel or any other window never ends the application: it lives in the bar.
    QApplication::setQuitOnLastWindowClosed(false);
    // Its single instance and every setting from the main application ride on the session bus.
    if (!QDBusConnection::sessionBus().isConnected()) {
        std::fprintf(stderr, "Kelvara Menu: no session bus (start it inside a desktop session or "
                             "under dbus-run-session)\n");
        return 1;
    }
    KRApplicationIdentity identity;
    if (!identity.claim(KRAppLauncher::menuAppBundleIdentifier)) {
        std::fprintf(stderr, "Kelvara Menu: another menu-bar application is running\n");
        return 0;
    }
    // Shared views without a nib of their own use the menu-bar variant of it.
    KRNibRegistry::shared().setUsesMenuVariants(true);
    AppDelegate delegate;
    // The launch is finished once the event loop runs.
    QTimer::singleShot(0, [&delegate] { delegate.applicationDidFinishLaunching(); });
    return app.exec();
}
