#include "menubar/AppDelegate.h"

#include "app/shell/KRAnalyticsHelper.h"
#include "menubar/KRMenuFlowManager.h"

void AppDelegate::applicationDidFinishLaunching() {
    // The menu-bar application reports usage without the crash reporter.
    KRAnalyticsHelper::shared().initializeTracking(KRAnalyticsHelper::CrashReporter::Skip);
    KRMenuFlowManager::shared()->setupWith();
}
