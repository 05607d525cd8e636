/*
 * Ties the fan list, the detail column and the fan control panel of one screen to two view models.
 * The view models' bindings redraw the screen, and the panel's callbacks turn the user's actions
 * into calls on the fan control view model. Choosing a mode or opening the rules editor first goes
 * through the permission request, whose answer may arrive later, so those paths carry their values
 * along and check that the view still exists. The editor reports back through its delegate calls,
 * and a save ends in the same mode change as the pop-up. setupUI creates both view models, so it
 * has to run before any reload, redraw or callback.
 */
#include "app/screens/KRFanDetailView.h"

#include "app/screens/KRFanControlSettingViewController.h"
#include "app/screens/KRFanControlSettingViewModel.h"
#include "app/screens/KRFanControlViewModel.h"
#include "app/screens/KRFanViewModel.h"
#include "app/shell/KRAnalyticsHelper.h"
#include "core/data/KRFanSetEntity.h"
#include "core/data/KRLocalized.h"
#include "core/data/KRSensorDataStore.h"
#include "core/data/KRSensorEntity.h"
#include "platform/ui/KRModalAlert.h"
#include "platform/ui/KRNibRegistry.h"
#include "platform/ui/KRSheet.h"

#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

namespace {

// Width in points of the left column, shared by the sensor list and the panel below it so that
// their edges line up.
constexpr int kColumnWidth = 300;

} // namespace

const bool KRFanDetailView::nibRegistered_ = KRNibRegistry::shared().registerNib<KRFanDetailView>(
    QStringLiteral("KRFanDetailView"), &KRFanDetailView::loadNib);

KRFanDetailView::KRFanDetailView(KRConstructionKey key)
    : KRSensorSelectionView(key),
      permissionRequest_(&KRPermissionHelper::requestSMCPermissionWithCompletionHandler) {}

KRFanDetailView::~KRFanDetailView() = default;

// Builds the widget tree and hands back an unparented root for the caller to own. The list takes
// the spare height of the left column, while the detail column takes the spare width: in a root
// 900 wide, 15 + 300 + 14 + 15 are used up and 556 remain for it. makeSensorListView comes first
// because sensorListView() is added to the layout afterwards.
QWidget* KRFanDetailView::loadNib(KRFanDetailView& owner) {
    auto* root = new QWidget;
    auto* columns = new QHBoxLayout(root);
    columns->setContentsMargins(15, 19, 15, 15);
    columns->setSpacing(14);
    auto* fans = new QVBoxLayout;
    fans->setSpacing(12);
    owner.makeSensorListView(root, kColumnWidth);
    owner.fanControlView_ = KRTwoPhase::makeChild<KRFanControlView>(root);
    owner.fanControlView_->setFixedWidth(kColumnWidth);
    fans->addWidget(owner.sensorListView(), 1);
    fans->addWidget(owner.fanControlView_);
    columns->addLayout(fans);
    columns->addLayout(owner.makeDetailColumn(root), 1);
    return root;
}

void KRFanDetailView::setPermissionRequest(PermissionRequest request) {
    permissionRequest_ = std::move(request);
}

void KRFanDetailView::setupUI() {
    KRSensorSelectionView::setupUI();
    fanControlViewModel_ = KRFanControlViewModel::create();
    fanViewModel_ = KRFanViewModel::create();
    // The bindings hold only a guarded pointer, so one that fires after the view is destroyed does
    // nothing.
    QPointer<KRFanDetailView> self(this);
    const auto redrawPanel = [self](const auto&) {
        if (self) {
            self->updateFanControlUI();
        }
    };
    fanControlViewModel_->controlModeBinding().bind(redrawPanel);
    fanControlViewModel_->manualLinkEnabledBinding().bind(redrawPanel);
    // A change of the fans redraws only the sensor part; the panel follows its own two bindings
    // above.
    fanViewModel_->fanSensorsBinding().bind([self](const auto&) {
        if (self) {
            self->updateSensorUI();
        }
    });
    fanControlView_->setDelegate(delegateHandle().as<KRFanControlViewDelegate>(this));
}

// The new list is set before the redraw, which would otherwise still show the old fans.
void KRFanDetailView::reloadData() {
    setSensors(fanViewModel_->fanSensors());
    updateUI();
}

void KRFanDetailView::updateUI() {
    KRSensorSelectionView::updateUI();
    updateFanControlUI();
}

void KRFanDetailView::updateFanControlUI() {
    fanControlView_->setFanSensors(fanControlViewModel_->fanSensors());
    fanControlView_->setFanSets(fanControlViewModel_->fanSets());
    fanControlView_->setManualFanSet(fanControlViewModel_->manualFanSet());
    fanControlView_->setControlMode(fanControlViewModel_->controlMode());
    fanControlView_->setManualLinkEnabled(fanControlViewModel_->manualLinkEnabled());
    // Has to come last: the setters for the sets, the manual set, the mode and the link only store
    // their values, and this call draws them.
    fanControlView_->updateUI();
}

void KRFanDetailView::fanControlViewEditFanRulesButtonTapped(QObject*) {
    // Opens the editor on the mode in force, not on what the pop-up happens to show.
    showFanControlViewControllerWithPreferredMode(fanControlViewModel_->controlMode());
}

void KRFanDetailView::fanControlViewManualUtilLinkButtonTapped(QAbstractButton* linkButton) {
    // The button's checked state is taken as the wanted link state; a null button counts as off.
    fanControlViewModel_->changeManualLinkEnabled(linkButton && linkButton->isChecked());
}

void KRFanDetailView::fanControlViewDidChangeFanSpeedWithPercent(
    double fraction, const std::shared_ptr<KRSensorEntity>& fan) {
    fanControlViewModel_->changeFanSpeedWithPercent(fraction, fan);
}

void KRFanDetailView::fanControlViewModeButtonTapped(QComboBox* popUpButton) {
    // Read now: the pop-up may be rebuilt before the permission is answered.
    const auto choice =
        popUpButton ? KRFanControlView::modeChoiceForItem(*popUpButton, popUpButton->currentIndex())
                    : KRFanControlView::ModeChoice{};
    // A separator or an index outside the pop-up stands for no mode, so no permission is asked
    // for.
    if (!choice) {
        return;
    }
    QPointer<KRFanDetailView> self(this);
    // The choice is copied into the closure, which keeps its fan set alive until the answer comes.
    permissionRequest_([self, choice = *choice](bool granted, const std::optional<KRError>& error) {
        if (!self) {
            return;
        }
        if (!granted) {
            // The pop-up goes back to the stored mode.
            self->updateUI();
            self->showAuthorizationFailedAlert();
            KRAnalyticsHelper::logEvent(
                QStringLiteral("[FanControl] Authorization Failed"),
                {{QStringLiteral("value"),
                  error ? error->localizedDescription() : QStringLiteral("--")}});
            return;
        }
        self->changeMode(choice);
    });
}

// Runs once permission is granted, which is why it presents the editor directly instead of asking
// a second time. Any mode other than system or automatic is handled as manual.
void KRFanDetailView::changeMode(const KRFanControlView::ModeChoice& choice) {
    if (choice.mode == KRSensorDataStore::FanControlSystem) {
        fanControlViewModel_->changeFanControlMode(KRSensorDataStore::FanControlSystem, nullptr);
        KRAnalyticsHelper::logEvent(QStringLiteral("[FanControl] Change System Mode"));
        return;
    }
    if (choice.mode == KRSensorDataStore::FanControlAuto) {
        // Without a condition the mode stays; saving the editor with one switches it.
        if (!fanControlViewModel_->fanConditions().isEmpty()) {
            fanControlViewModel_->changeFanControlMode(KRSensorDataStore::FanControlAuto, nullptr);
        } else {
            // Nothing was written, so this redraw puts the pop-up back on the stored mode while
            // the editor opens.
            updateFanControlUI();
        }
        presentFanControlViewController(KRSensorDataStore::FanControlAuto);
        KRAnalyticsHelper::logEvent(QStringLiteral("[FanControl] Change AutoBoost Mode"));
        return;
    }
    fanControlViewModel_->changeFanControlMode(KRSensorDataStore::FanControlManual, choice.fanSet);
    KRAnalyticsHelper::logEvent(QStringLiteral("[FanControl] Change Manual Mode"));
}

void KRFanDetailView::showFanControlViewControllerWithPreferredMode(unsigned mode) {
    QPointer<KRFanDetailView> self(this);
    permissionRequest_([self, mode](bool granted, const std::optional<KRError>&) {
        if (!self) {
            return;
        }
        if (granted) {
            self->presentFanControlViewController(mode);
        } else {
            self->showAuthorizationFailedAlert();
        }
    });
}

void KRFanDetailView::presentFanControlViewController(unsigned mode) {
    QWidget* presenter = hostedViewController() ? hostedViewController() : this;
    std::unique_ptr<QWidget> controller = KRNibRegistry::shared().instantiateController(
        KRFanControlSettingViewController::storyboardName,
        KRFanControlSettingViewController::storyboardIdentifier);
    auto* editor = qobject_cast<KRFanControlSettingViewController*>(controller.get());
    // On a failed cast the unique_ptr still owns the controller and destroys it on return.
    if (!editor) {
        return;
    }
    editor->setDelegate(delegateHandle().as<KRFanControlSettingViewDelegate>(this));
    editor->setPreferredMode(mode);
    // Taken before the controller is moved into the sheet; the guard keeps the callback from
    // touching an editor that is already gone.
    QPointer<KRFanControlSettingViewController> sheet(editor);
    KRSheet::present(std::move(controller), *presenter, [sheet] {
        if (sheet) {
            sheet->cancelButtonTapped();
        }
    });
}

void KRFanDetailView::fanControlSettingViewControllerDidSaveData(
    KRFanControlSettingViewController* editor) {
    const unsigned mode = editor->preferredMode();
    std::shared_ptr<KRFanSetEntity> fanSet;
    // A manual mode whose set the editor removed would point at nothing: it takes the set the
    // editor showed last, or the first.
    if (mode == KRSensorDataStore::FanControlManual && !fanControlViewModel_->manualFanSet()) {
        // Stays null when the stored manual set still exists, and changeFanControlMode then keeps
        // that one. Example: with sets A, B and C, B is manual and gets deleted; if the editor
        // last showed C, C is used, and if it still holds B, the list no longer contains it and A
        // is used. With no sets left, null is passed on.
        fanSet = editor->viewModel()->selectedFanSet();
        const auto fanSets = fanControlViewModel_->fanSets();
        if (!fanSet || !fanSets.contains(fanSet)) {
            fanSet = fanSets.isEmpty() ? nullptr : fanSets.first();
        }
    }
    fanControlViewModel_->changeFanControlMode(mode, fanSet);
}

void KRFanDetailView::fanControlSettingViewControllerDidCancel(KRFanControlSettingViewController*) {
    updateFanControlUI();
}

void KRFanDetailView::showAuthorizationFailedAlert() {
    KRModalAlert::run(
        this,
        {KRModalAlert::Style::Critical,
         KRLocalized::string(QStringLiteral("authorization-failed-alert-title")),
         KRLocalized::string(QStringLiteral("fan-control-authorization-failed-alert-message"))});
}
