#pragma once

#include <QtCore/QString>

#include <chrono>
#include <functional>

// Starts, stops and relaunches the sibling applications.
class KRAppLauncher {
public:
    static inline const QString mainAppBundleIdentifier = QStringLiteral("com.quellar.caldrix");
    static inline const QString menuAppBundleIdentifier =
        QStringLiteral("com.quellar.caldrix.menu");
    static inline const QString helperAppBundleIdentifier =
        QStringLiteral("com.quellar.caldrix.helper");

    // How often a terminate checks whether the application is gone, and how long it waits in
    // all. A normal terminate asks on the bus first and sends SIGTERM after half the limit.
    static constexpr std::chrono::milliseconds terminateCheckInterval{50};
    static constexpr std::chrono::milliseconds terminateWaitLimit{3000};

    // Success, and the launch's error (null when there is none).
    using OpenCompletion = std::function<void(bool success, const QString& error)>;
    using TerminateCompletion = std::function<void()>;

    // Launches the main application by its bundle identifier and returns at once.
    static void loadMainApp();
    // Hands the URL to the main application, launching it by its bundle identifier first when it
    // is not running; the URL is never lost while it starts. False (logged) when it cannot be.
    static bool loadMainAppWithURL(const QString& url);

    // With force, first terminates the application (force) and opens it once that is done.
    static void openApp(const QString& bundleIdentifier, const QString& appPath, bool forceRelaunch,
                        OpenCompletion completion);
    // Answers NO at once, on the calling thread, when nothing is at the path or the application
    // already runs; otherwise opens it and answers on the main queue.
    static void openApp(const QString& bundleIdentifier, const QString& appPath,
                        OpenCompletion completion);

    // Sends terminate requests until the application is gone or the wait limit is reached, then
    // calls the completion on the calling thread, which it blocks meanwhile. For this process's
    // own identifier it only asks itself to quit after its current work, and does not wait.
    static void terminateApp(const QString& bundleIdentifier, bool force,
                             const TerminateCompletion& completion);
    // One round of requests to every running application with the identifier; does not wait.
    static void terminateApp(const QString& bundleIdentifier, bool force);

    static bool isAppRunning(const QString& bundleIdentifier);
};
