/*
 * Fills the settings screen's tab view with three panes, keeps each pane sized to its tab and
 * turns to the tab asked for. Loading makes the items and panes, then setupUI adds them and
 * localizeUI titles them; each step needs the one before. An appearance goes through updateUI,
 * which refreshes the panes before it reads the preferred index.
 */
#include "app/main/KRSettingsViewController.h"

#include "app/main/KRCPUSettingsView.h"
#include "app/main/KRGeneralSettingsView.h"
#include "app/main/KRSensorSettingsView.h"
#include "app/shell/KRAnalyticsHelper.h"
#include "core/data/KRLocalized.h"
#include "platform/ui/KRNibRegistry.h"
#include "platform/ui/KRTabView.h"

#include <QtCore/QEvent>
#include <QtWidgets/QVBoxLayout>

namespace {

const bool storyboardRegistered = KRNibRegistry::shared().registerStoryboard(
    KRSettingsViewController::storyboardName, KRSettingsViewController::storyboardIdentifier,
    [] { return KRTwoPhase::make<KRSettingsViewController>(); });

// A tab's view with the pane made on it, the pane laid over its edges.
template <typename Pane>
QWidget* makeTabItem(const QString& identifier, QPointer<Pane>& pane, QWidget* controller) {
    // Has no parent until setupUI hands it to the tab view, which then owns it.
    auto* item = new QWidget;
    item->setObjectName(identifier);
    pane = KRTwoPhase::makeChild<Pane>(item);
    pane->setGeometry(KRSettingsViewController::paneFrame(item->rect()));
    pane->setHostedViewController(controller);
    return item;
}

} // namespace

KRSettingsViewController::KRSettingsViewController(KRConstructionKey key) : KRViewController(key) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    tabView_ = new KRTabView(this);
    layout->addWidget(tabView_);
}

KRSettingsViewController::~KRSettingsViewController() = default;

std::optional<int> KRSettingsViewController::tabForPreferredIndex(qint64 index) {
    if (index < 0) {
        return std::nullopt;
    }
    if (index == 1 || index == 2) {
        return kSensorsTab;
    }
    return index == 3 ? kCPUTab : kGeneralTab;
}

QRect KRSettingsViewController::paneFrame(const QRect& itemBounds) {
    // An item of 600 by 400 at the origin gives a pane at (-3, -7), 606 wide and 410 high.
    return itemBounds.adjusted(-3, -7, 3, 3);
}

void KRSettingsViewController::viewDidLoad() {
    KRViewController::viewDidLoad();
    generalTabItem_ = makeTabItem(QStringLiteral("General"), generalSettingsView_, this);
    sensorsTabItem_ = makeTabItem(QStringLiteral("Sensors"), sensorSettingsView_, this);
    cpuTabItem_ = makeTabItem(QStringLiteral("CPU"), cpuSettingsView_, this);
    setupUI();
    localizeUI();
}

void KRSettingsViewController::setupUI() {
    // Tabs are numbered in the order of this list, so it must match kGeneralTab, kSensorsTab and
    // kCPUTab.
    for (QWidget* item : {generalTabItem_.data(), sensorsTabItem_.data(), cpuTabItem_.data()}) {
        item->installEventFilter(this);
        tabView_->addTab(item, QString());
    }
}

// Resets just the index; the visible tab turns at the next updateUI.
void KRSettingsViewController::localizeUI() {
    // A change of language brings the General pane to the front.
    preferredTabIndex_ = 0;
    tabView_->setTabText(kGeneralTab,
                         KRLocalized::string(QStringLiteral("settings-screen-general-tab")));
    tabView_->setTabText(kSensorsTab,
                         KRLocalized::string(QStringLiteral("settings-screen-sensors-tab")));
    tabView_->setTabText(kCPUTab, KRLocalized::string(QStringLiteral("settings-screen-cpu-tab")));
}

void KRSettingsViewController::viewWillAppear() {
    updateUI();
    KRAnalyticsHelper::logEvent(QStringLiteral("[Settings] Screen View"));
}

void KRSettingsViewController::updateUI() {
    generalSettingsView_->updateUI();
    sensorSettingsView_->updateUI();
    cpuSettingsView_->updateUI();
    // The index is not cleared after use, so a later call turns back to that tab even if the user
    // has picked another meanwhile.
    if (const auto tab = tabForPreferredIndex(preferredTabIndex_)) {
        tabView_->setCurrentIndex(*tab);
    }
}

bool KRSettingsViewController::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize) {
        auto* item = qobject_cast<QWidget*>(watched);
        for (QWidget* pane : std::initializer_list<QWidget*>{
                 generalSettingsView_, sensorSettingsView_, cpuSettingsView_}) {
            // No layout manages the panes, so the one whose parent was resized is placed by hand;
            // the null check covers a pane already destroyed.
            if (pane && pane->parentWidget() == item) {
                pane->setGeometry(paneFrame(item->rect()));
            }
        }
    }
    return KRViewController::eventFilter(watched, event);
}
