#include "core/data/KRAppLauncher.h"
#include "helper/AppDelegate.h"
#include "helper/KRQuitSignals.h"
#include "platform/foundation/KRApplicationIdentity.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QTimer>
#include <QtDBus/QDBusConnection>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // The helper's single instance and its notifications to the other applications both ride on
    // the session bus: without one it cannot do its work.
    if (!QDBusConnection::sessionBus().isConnected()) {
        std::fprintf(stderr, "Kelvara Helper: no session bus (start it inside a desktop session "
                             "or under dbus-run-session)\n");
        return 1;
    }
    KRApplicationIdentity identity;
    if (!identity.claim(KRAppLauncher::helperAppBundleIdentifier)) {
        std::fprintf(stderr, "Kelvara Helper: another helper is running\n");
        return 0;
    }
    KRQuitSignals quitSignals;
    AppDelegate delegate;
    QObject::connect(&app, &QCoreApplication::aboutToQuit,
                     [&delegate] { delegate.applicationWillTerminate(); });
    // The launch is finished once the event loop runs.
    QTimer::singleShot(0, [&delegate] { delegate.applicationDidFinishLaunching(); });
    return app.exec();
}
