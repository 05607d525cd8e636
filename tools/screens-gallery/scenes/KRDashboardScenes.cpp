// The dashboard of the main window once the machine's facts are in.
#include "app/screens/KRDashboardViewController.h"
#include "platform/foundation/KRMainQueue.h"
#include "platform/ui/KRNibRegistry.h"
#include "tools/screens-gallery/KRScreensGallery.h"

#include <QtCore/QDeadlineTimer>

#include <chrono>

namespace {

// Only there so a broken gathering ends the scene: it measures nothing.
constexpr std::chrono::seconds kGatheringLimit{60};

std::unique_ptr<QWidget> dashboard(KRScreensFixture&) {
    auto controller = KRNibRegistry::shared().instantiateController(
        KRDashboardViewController::kStoryboardName, KRDashboardViewController::kIdentifier);
    controller->setAutoFillBackground(true);
    return controller;
}

// The facts are gathered off the main thread once the screen shows.
void waitForTheFacts(QWidget* scene, KRScreensFixture&) {
    auto* controller = qobject_cast<KRDashboardViewController*>(scene);
    QDeadlineTimer deadline(kGatheringLimit);
    while (controller && controller->isLoading() && !deadline.hasExpired()) {
        KRMainQueue::drainFor(std::chrono::milliseconds(20));
    }
}

const bool registered = KRScreensGallery::registerScenes(
    QStringLiteral("dashboard"),
    {{QStringLiteral("dashboard-screen"), QSize(960, 660), dashboard, waitForTheFacts}});

} // namespace
