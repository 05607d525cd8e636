/*
 * Starts the application or hands its request to the instance already running. It first makes sure
 * of a display and a session bus, then tries to claim the application's name. If the claim fails,
 * the links are passed on, or the running instance is reopened when there are none, and the
 * process ends. Otherwise the bundle is registered, the links are dispatched, and the delegate is
 * taken through its launch steps around the event loop.
 */
#include "app/main/AppDelegate.h"
#include "core/data/KRAppLauncher.h"
#include "platform/foundation/KRAppleEventManager.h"
#include "platform/foundation/KRApplicationIdentity.h"
#include "platform/foundation/KRBundle.h"
#include "platform/foundation/KRLaunchServices.h"

#include <QtCore/QTimer>
#include <QtCore/QUrl>
#include <QtDBus/QDBusConnection>
#include <QtWidgets/QApplication>

#include <cstdio>
#include <cstdlib>

namespace {

// Tested before QApplication is made, because Qt ends the process itself when it finds no usable
// platform. A platform named in QT_QPA_PLATFORM is enough, so a run without a display server can
// pass.
bool hasDisplay() {
    return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY") ||
           std::getenv("QT_QPA_PLATFORM");
}

// The URLs among the arguments: the desktop starts the application with the one to open.
QStringList urlArguments(const QStringList& arguments) {
    QStringList urls;
    // The first argument is the program's own path, so it is skipped.
    for (const QString& argument : arguments.mid(1)) {
        const QUrl url(argument, QUrl::StrictMode);
        if (url.isValid() &&
            url.scheme().compare(QLatin1String("caldrix"), Qt::CaseInsensitive) == 0) {
            urls << argument;
        } else {
            std::fprintf(stderr, "Kelvara: ignoring the argument %s\n", qPrintable(argument));
        }
    }
    return urls;
}

} // namespace

int main(int argc, char** argv) {
    if (!hasDisplay()) {
        std::fprintf(stderr, "Kelvara: no display (start it inside a desktop session; "
                             "scripts/run.sh runs Kelvara Helper alone without one)\n");
        return 1;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kelvara"));
    // One instance per user, found by its name on the session bus.
    if (!QDBusConnection::sessionBus().isConnected()) {
        std::fprintf(stderr, "Kelvara: no session bus (start it inside a desktop session or "
                             "under dbus-run-session)\n");
        return 1;
    }
    const QStringList urls = urlArguments(QApplication::arguments());
    KRApplicationIdentity identity;
    if (!identity.claim(KRAppLauncher::mainAppBundleIdentifier)) {
        // Kelvara runs already: it takes over what this start was for.
        QString error;
        bool handed = true;
        for (const QString& url : urls) {
            // The call stands before "&& handed" so that each link is still tried after an earlier
            // one failed; one failure is enough to make the exit code 1.
            handed = KRApplicationIdentity::openURLInRunningApplication(
                         KRAppLauncher::mainAppBundleIdentifier, url, &error) &&
                     handed;
        }
        // This also covers a start whose arguments were all ignored.
        if (urls.isEmpty()) {
            handed = KRApplicationIdentity::reopenRunningApplication(
                KRAppLauncher::mainAppBundleIdentifier, &error);
        }
        if (!handed) {
            std::fprintf(stderr, "Kelvara: the running Kelvara did not take the request: %s\n",
                         qPrintable(error));
            return 1;
        }
        return 0;
    }
    // The desktop learns where Kelvara is and which links it opens.
    if (KRBundle::mainBundle().isValid()) {
        QString error;
        // A failure here is only reported, and the launch goes on.
        if (!KRLaunchServices::registerBundle(KRBundle::mainBundle(), &error)) {
            std::fprintf(stderr, "Kelvara: the desktop cannot open caldrix links here: %s\n",
                         qPrintable(error));
        }
    }
    // They wait until the application handles links.
    for (const QString& url : urls) {
        KRAppleEventManager::shared().dispatch(
            {KRAppleEventManager::kInternetEventClass, KRAppleEventManager::kGetURLEventID, url});
    }

    // Declared after app, so it is destroyed first, and it outlives the event loop whose callbacks
    // hold a reference to it.
    AppDelegate delegate;
    QApplication::setQuitOnLastWindowClosed(
        delegate.applicationShouldTerminateAfterLastWindowClosed());
    QObject::connect(&app, &QCoreApplication::aboutToQuit,
                     [&delegate] { delegate.applicationWillTerminate(); });
    delegate.applicationWillFinishLaunching();
    // The launch is finished once the event loop runs.
    QTimer::singleShot(0, [&delegate] { delegate.applicationDidFinishLaunching(); });
    return app.exec();
}
