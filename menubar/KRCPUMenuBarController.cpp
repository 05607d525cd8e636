/*
 * Shows processor figures as texts in the menu bar. The monitor's callbacks store the latest load
 * and averages and then call updateUI; writeTexts turns the stored values into one text per
 * visible item. The uptime is not stored but asked for when it is needed. textForIdentifier does
 * the formatting from its arguments alone, and a null result tells writeTexts to leave an item's
 * text as it is.
 */
#include "menubar/KRCPUMenuBarController.h"

#include "app/shell/KRCPUMenuViewModel.h"
#include "app/shell/KRHotkeyManager.h"
#include "app/shell/KRMenuItemTextView.h"
#include "core/monitoring/KRCPUMonitor.h"
#include "core/sensing/KRSystemDevice.h"

#include <algorithm>

namespace {

// Takes a share of 1, not a percentage, and rounds to whole percent: 0.256 becomes "26%".
QString percentText(double share) {
    return QString::asprintf("%.0f%%", share * 100);
}

} // namespace

std::shared_ptr<KRCPUMenuBarController> KRCPUMenuBarController::create() {
    return create(Dependencies());
}

// Joining the monitor takes a shared pointer to the controller, which does not exist while the
// constructor runs, so the setup happens here. Objects made without create receive no readings.
std::shared_ptr<KRCPUMenuBarController> KRCPUMenuBarController::create(Dependencies dependencies) {
    auto controller = std::make_shared<KRCPUMenuBarController>(Key(), std::move(dependencies));
    controller->bindMenuViewModel();
    // Whether or not the monitor runs: while it is stopped, nothing arrives.
    controller->cpuMonitor_->addDelegate(controller);
    controller->registerNotifications(KRHotkeyManager::kCPUMenuShouldOpenPopupNotification);
    controller->setupUI();
    controller->reloadData();
    return controller;
}

// Each dependency is tested for null before it is moved, and the missing ones fall back to the
// shared monitor, a new view model and the machine's own uptime.
KRCPUMenuBarController::KRCPUMenuBarController(Key, Dependencies dependencies)
    : KRMenuBarController(dependencies.statusBar, kStoryboardName),
      cpuMenuViewModel_(dependencies.cpuMenuViewModel ? std::move(dependencies.cpuMenuViewModel)
                                                      : KRCPUMenuViewModel::create()),
      cpuMonitor_(dependencies.cpuMonitor ? std::move(dependencies.cpuMonitor)
                                          : KRCPUMonitor::shared()),
      uptime_(dependencies.uptime ? std::move(dependencies.uptime)
                                  : [] { return KRSystemDevice::device().getUptimeValue(); }) {}

KRMenuViewModel& KRCPUMenuBarController::menuViewModel() const {
    return *cpuMenuViewModel_;
}

void KRCPUMenuBarController::cpuMonitorDidReadLoadInfo(const KRCPULoadInfo& loadInfo) {
    loadInfo_ = loadInfo;
    updateUI();
}

void KRCPUMenuBarController::cpuMonitorDidReadLoadAverage(const std::array<double, 3>& values) {
    // Always three values, for one, five and fifteen minutes, which is the length
    // textForIdentifier expects.
    loadValues_ = QList<double>(values.begin(), values.end());
    updateUI();
}

QString KRCPUMenuBarController::textForIdentifier(const QString& identifier,
                                                  const std::optional<KRCPULoadInfo>& loadInfo,
                                                  const QList<double>& loadValues,
                                                  const QString& uptime) {
    // Before the first sample the shares read 0.
    const KRCPULoadInfo info = loadInfo.value_or(KRCPULoadInfo{});
    if (identifier == QLatin1String("cpu_total_usage")) {
        return percentText(info.totalUsage);
    }
    if (identifier == QLatin1String("cpu_user_usage")) {
        return percentText(info.userLoad);
    }
    if (identifier == QLatin1String("cpu_system_usage")) {
        return percentText(info.systemLoad);
    }
    if (identifier == QLatin1String("cpu_idle_usage")) {
        return percentText(info.idleLoad);
    }
    // The order matches the monitor's values, because the position found here is also the index
    // into them.
    static const QStringList averages = {QStringLiteral("cpu_one_min_avg_load"),
                                         QStringLiteral("cpu_five_mins_avg_load"),
                                         QStringLiteral("cpu_fifteen_mins_avg_load")};
    if (const qsizetype index = averages.indexOf(identifier); index >= 0) {
        // Before the first averages a placeholder, not the text the item was stored with.
        if (loadValues.isEmpty()) {
            return QStringLiteral("--");
        }
        // For "cpu_five_mins_avg_load" the index is 1, so averages of 0.8, 1.5 and 2 give "1.50".
        // A list of another length gives null, which keeps the index in range.
        return loadValues.size() == 3 ? QString::asprintf("%.2f", loadValues.at(index)) : QString();
    }
    if (identifier == QLatin1String("cpu_uptime")) {
        // A null uptime counts as empty too, so the item shows the placeholder and not its old
        // text.
        return uptime.isEmpty() ? QStringLiteral("--") : uptime;
    }
    // Null, not merely empty: the identifier is not one of the processor's.
    return QString();
}

void KRCPUMenuBarController::writeTexts() {
    const QList<KRMenuItemTextView*> views = textViews();
    // The uptime is fetched only when an item shows it, and once for all views, so they agree.
    const bool showsUptime = std::any_of(views.begin(), views.end(), [](KRMenuItemTextView* view) {
        return view->menuItem().identifier() == QLatin1String("cpu_uptime");
    });
    const QString uptime = showsUptime ? uptime_() : QString();
    for (KRMenuItemTextView* view : views) {
        const QString text =
            textForIdentifier(view->menuItem().identifier(), loadInfo_, loadValues_, uptime);
        // Tests for null and not for empty, since null is the sign that there is nothing to write.
        if (!text.isNull()) {
            setText(*view, text);
        }
    }
}
