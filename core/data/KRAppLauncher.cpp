/*
 * Launches, opens and stops applications through KRWorkspace, keeping no state between calls.
 * Opening goes ahead only when the path exists and the application is not running yet, so a forced
 * relaunch first goes through the waiting terminate. That one alternates between listing the
 * running applications and sending requests, until none is left or the limit is reached.
 */
#include "core/data/KRAppLauncher.h"

#include "platform/foundation/KRWorkspace.h"

#include <QtCore/QFileInfo>

#include <algorithm>
#include <cstdio>
#include <thread>

void KRAppLauncher::loadMainApp() {
    KRWorkspace::launchApplication(mainAppBundleIdentifier);
}

bool KRAppLauncher::loadMainAppWithURL(const QString& url) {
    QString error;
    if (!KRWorkspace::openURL(url, mainAppBundleIdentifier, &error)) {
        std::fprintf(stderr, "Kelvara: %s cannot be opened: %s\n", qPrintable(url),
                     qPrintable(error));
        return false;
    }
    return true;
}

void KRAppLauncher::openApp(const QString& bundleIdentifier, const QString& appPath,
                            bool forceRelaunch, OpenCompletion completion) {
    if (!forceRelaunch) {
        openApp(bundleIdentifier, appPath, std::move(completion));
        return;
    }
    // Capturing by reference works because terminateApp runs this callback before it returns. If
    // the application outlasts the wait, openApp finds it still running and answers false.
    terminateApp(bundleIdentifier, true, [&] { openApp(bundleIdentifier, appPath, completion); });
}

void KRAppLauncher::openApp(const QString& bundleIdentifier, const QString& appPath,
                            OpenCompletion completion) {
    if (appPath.isEmpty() || !QFileInfo::exists(appPath) || isAppRunning(bundleIdentifier)) {
        if (completion) {
            completion(false, QString());
        }
        return;
    }
    KRWorkspace::openApplication(appPath, std::move(completion));
}

void KRAppLauncher::terminateApp(const QString& bundleIdentifier, bool force,
                                 const TerminateCompletion& completion) {
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    bool asked = false;
    bool signalled = false;
    for (;;) {
        const auto running = KRWorkspace::runningApplications(bundleIdentifier);
        if (running.empty()) {
            break;
        }
        // The list is not empty here, so this holds only when every match is this very process;
        // with another instance alongside, the loop goes on.
        if (std::all_of(running.begin(), running.end(),
                        [](const KRRunningApplication& app) { return app.isCurrentProcess(); })) {
            // Waiting for ourselves to quit would never end.
            for (const KRRunningApplication& app : running) {
                app.terminate();
            }
            break;
        }
        const auto waited = Clock::now() - start;
        // Giving up still reaches the completion below, so its call does not prove that the
        // application is gone.
        if (waited >= terminateWaitLimit) {
            break;
        }
        // Without force, the first round asks, later rounds only wait, the first one at or after
        // 1500 ms signals once, and from 3000 ms the loop ends. With force, every round repeats
        // the request.
        for (const KRRunningApplication& app : running) {
            if (force) {
                app.forceTerminate();
            } else if (!asked) {
                app.terminate();
            } else if (!signalled && waited >= terminateWaitLimit / 2) {
                app.signalTerminate();
            }
        }
        // Both flags change only after the whole round, so each application in the list gets the
        // request, not just the first.
        signalled = signalled || (asked && waited >= terminateWaitLimit / 2);
        asked = true;
        std::this_thread::sleep_for(terminateCheckInterval);
    }
    if (completion) {
        completion();
    }
}

void KRAppLauncher::terminateApp(const QString& bundleIdentifier, bool force) {
    for (const KRRunningApplication& app : KRWorkspace::runningApplications(bundleIdentifier)) {
        if (force) {
            app.forceTerminate();
        } else {
            app.terminate();
        }
    }
}

bool KRAppLauncher::isAppRunning(const QString& bundleIdentifier) {
    return KRWorkspace::isRunning(bundleIdentifier);
}
