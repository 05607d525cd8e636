/*
 * Forwards the application's launch and quit to the shared flow manager's setup and cleanup.
 */
#include "helper/AppDelegate.h"

#include "helper/KRHelperFlowManager.h"

void AppDelegate::applicationDidFinishLaunching() {
    KRHelperFlowManager::shared().setupWith();
}

void AppDelegate::applicationWillTerminate() {
    KRHelperFlowManager::shared().cleanup();
}
