/*
 * Hosts the fan detail view and connects it to events from outside the screen. Loading creates the
 * observer, then names this controller as the view's host, then fills the view. Later on,
 * should-update notifications lead to a delayed redraw of the panel, and a deep link is parsed
 * into a mode for which the view opens the rules editor.
 */
#include "app/screens/KRFanDetailViewController.h"

#include "app/screens/KRSensorViewModel.h"
#include "app/shell/KRAnalyticsHelper.h"
#include "core/data/KRSensorDataStore.h"
#include "core/monitoring/KRFanController.h"
#include "platform/foundation/KRMainQueue.h"
#include "platform/ui/KRNibRegistry.h"
#include "platform/ui/KRNotificationBlockObserver.h"
#include "platform/ui/KRSheet.h"

#include <QtWidgets/QVBoxLayout>

namespace {

const QString kFanRulePath = QStringLiteral("/fan_rule");

const bool storyboardRegistered = KRNibRegistry::shared().registerStoryboard(
    KRFanDetailViewController::storyboardName, KRFanDetailViewController::storyboardIdentifier,
    [] { return KRTwoPhase::make<KRFanDetailViewController>(); });

} // namespace

KRFanDetailViewController::KRFanDetailViewController(KRConstructionKey key)
    : KRViewController(key) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    fanDetailView_ = KRTwoPhase::makeChild<KRFanDetailView>(this);
    layout->addWidget(fanDetailView_);
}

KRFanDetailViewController::~KRFanDetailViewController() = default;

void KRFanDetailViewController::viewDidLoad() {
    KRViewController::viewDidLoad();
    sensorViewModel_ = KRSensorViewModel::create();
    QPointer<KRFanDetailViewController> self(this);
    shouldUpdateObserver_ = KRNotificationBlockObserver::observe(
        KRFanController::kFanControllerShouldUpdateNotification, [self](const QVariantMap&) {
            // The view may be destroyed during the 1000 ms wait, so the weak pointers are tested
            // when the delay ends, not when the notification arrives.
            KRMainQueue::asyncAfter(kRedrawDelay, [self] {
                if (self && self->fanDetailView_) {
                    self->fanDetailView_->updateFanControlUI();
                }
            });
        });
    setupUI();
    localizeUI();
    updateUI();
}

void KRFanDetailViewController::setupUI() {
    fanDetailView_->setHostedViewController(this);
}

void KRFanDetailViewController::updateUI() {
    fanDetailView_->reloadData();
}

void KRFanDetailViewController::viewWillAppear() {
    KRAnalyticsHelper::logEvent(QStringLiteral("[Fan] Screen View"));
}

// Takes the text after the last slash as the mode: "/fan_rule/2" gives 2, while "/fan_rule" leaves
// "fan_rule" and "/fan_rule/" leaves an empty text, and both give none.
std::optional<unsigned> KRFanDetailViewController::fanRuleModeFromPath(const QString& path) {
    if (!path.startsWith(kFanRulePath)) {
        return std::nullopt;
    }
    // Only the three modes: a component that is no mode opens nothing.
    const QString last = path.section(QLatin1Char('/'), -1);
    for (unsigned mode : {KRSensorDataStore::FanControlSystem, KRSensorDataStore::FanControlManual,
                          KRSensorDataStore::FanControlAuto}) {
        // Compared as text because a failed number conversion yields 0, which is itself a mode. It
        // also means that "02" does not match 2.
        if (last == QString::number(mode)) {
            return mode;
        }
    }
    return std::nullopt;
}

void KRFanDetailViewController::handleDeepLink(const QString& path) {
    const auto mode = fanRuleModeFromPath(path);
    // An open sheet wins over the link, so an editor with unsaved changes is not covered by a
    // second one.
    if (!mode || KRSheet::presentedSheet(*this)) {
        return;
    }
    fanDetailView_->showFanControlViewControllerWithPreferredMode(*mode);
}
