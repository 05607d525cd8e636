/*
 * Fills the sensor drop-down panel with rows for the main sensor, fan control, applications and
 * sensor categories, and keeps a detail popover beside the selected sensor. viewDidLoad makes the
 * view models, binds them and hands the enabled items to the base class, which asks back for each
 * row's widget and size. Changes arrive by two routes: a sensor refresh updates the existing rows
 * in place, while a change of fan control or of the item list leads to a rebuild. Input from the
 * fan row goes to the fan view model, or as a deep link to the main application when it needs a
 * permission or rules.
 */
#include "menubar/KRSensorDropdownViewController.h"

#include "app/screens/KRFanControlView.h"
#include "app/screens/KRSensorViewModel.h"
#include "app/shell/KRAnalyticsHelper.h"
#include "app/shell/KRDropdownAppCell.h"
#include "app/shell/KRDropdownAppView.h"
#include "app/shell/KRSensorMenuViewModel.h"
#include "core/data/KRAppLauncher.h"
#include "core/data/KRDataManager.h"
#include "core/data/KRSensorCategoryEntity.h"
#include "core/data/KRSensorDataStore.h"
#include "core/data/KRSensorEntity.h"
#include "core/monitoring/KRFanController.h"
#include "core/sensing/KRPermissionHelper.h"
#include "menubar/KRFanControlCell.h"
#include "menubar/KRMenuFlowManager.h"
#include "menubar/KRSensorDropdownDetailViewController.h"
#include "menubar/KRSensorListCell.h"
#include "menubar/KRSensorTempCell.h"
#include "platform/ui/KRNibRegistry.h"
#include "platform/ui/KRNotificationBlockObserver.h"
#include "platform/ui/KRPopover.h"

#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QComboBox>

namespace {

// Runs during static initialisation, so the controller can be made by its storyboard name without
// other code calling into this file. Controllers made this way get the default dependencies.
const bool storyboardRegistered = KRNibRegistry::shared().registerStoryboard(
    KRSensorDropdownViewController::kStoryboardName, KRSensorDropdownViewController::kIdentifier,
    [] { return KRTwoPhase::make<KRSensorDropdownViewController>(); });

// These three identifiers have rows of their own; any other identifier is taken as the name of a
// sensor category.
const QString kMainSensor = QStringLiteral("main_sensor");
const QString kFanControl = QStringLiteral("fan_control");
const QString kApplications = QStringLiteral("applications");

} // namespace

// The base class is initialised first, so visibleScreenHeight is read before the dependencies are
// moved into the member. From then on only dependencies_ may be used.
KRSensorDropdownViewController::KRSensorDropdownViewController(KRConstructionKey key,
                                                               Dependencies dependencies)
    : KRDropdownViewController(key, dependencies.visibleScreenHeight),
      dependencies_(std::move(dependencies)) {
    // These three callables are filled in when unset, so the code below calls them without a
    // check. Unset stores are left as they are and resolved in viewDidLoad.
    if (!dependencies_.isSMCPermissionGranted) {
        dependencies_.isSMCPermissionGranted = [] {
            return KRPermissionHelper::isSMCPermissionGranted();
        };
    }
    if (!dependencies_.openURL) {
        dependencies_.openURL = [](const QString& url) { KRAppLauncher::loadMainAppWithURL(url); };
    }
    if (!dependencies_.logEvent) {
        dependencies_.logEvent = [](const QString& name, const QVariantMap& properties) {
            KRAnalyticsHelper::logEvent(name, properties);
        };
    }
}

KRSensorDropdownViewController::~KRSensorDropdownViewController() = default;

void KRSensorDropdownViewController::viewDidLoad() {
    KRDropdownViewController::viewDidLoad();
    // With a sensor store supplied, manager stays null and the sensor view model is given that
    // null too. The menu store is resolved on its own below, so the data manager is still used
    // when only that one is unset.
    KRDataManager* manager = dependencies_.sensorDataStore ? nullptr : &KRDataManager::shared();
    const auto sensorStore = manager ? manager->sensorDataStore() : dependencies_.sensorDataStore;
    fanControlViewModel_ = KRFanControlViewModel::create({sensorStore, dependencies_.post});
    sensorMenuViewModel_ = KRSensorMenuViewModel::create(
        dependencies_.sensorMenuDataStore ? dependencies_.sensorMenuDataStore
                                          : KRDataManager::shared().sensorMenuDataStore());
    sensorViewModel_ = KRSensorViewModel::create({sensorStore, manager});
    // Must follow the creation of the view models, whose bindings it dereferences.
    setupBinding();
    auto detail = KRTwoPhase::make<KRSensorDropdownDetailViewController>(
        KRSensorDropdownDetailViewController::Dependencies{dependencies_.sensorMenuDataStore,
                                                           dependencies_.settingsDataStore,
                                                           dependencies_.logEvent});
    // The pointer is taken before the popover becomes the owner of the detail controller; after
    // the move, detail is empty.
    detailViewController_ = detail.get();
    detailPopover_ = std::make_unique<KRPopover>(KRPopover::Behavior::Attached);
    detailPopover_->setContentViewController(std::move(detail));
    registerNotifications();
    // The cell types are registered before reloadData hands over the items that are shown with
    // them.
    setupUI();
    localizeUI();
    reloadData();
}

void KRSensorDropdownViewController::viewWillAppear() {
    updateUI();
}

void KRSensorDropdownViewController::hideEvent(QHideEvent* event) {
    KRDropdownViewController::hideEvent(event);
    // The detail goes with the panel.
    closeDetailPopover();
}

void KRSensorDropdownViewController::setupBinding() {
    // The bound callbacks hold a QPointer, which turns null when the controller is destroyed, so a
    // late call does nothing.
    QPointer<KRSensorDropdownViewController> self(this);
    // A change of the items needs the filter in reloadData again, while the fan bindings below
    // leave the list as it is and only redraw.
    sensorMenuViewModel_->dropdownItemsBinding().bind([self](const auto&) {
        if (self) {
            self->reloadData();
        }
    });
    const auto redraw = [self](const auto&) {
        if (self) {
            self->updateUI();
        }
    };
    fanControlViewModel_->controlModeBinding().bind(redraw);
    fanControlViewModel_->manualLinkEnabledBinding().bind(redraw);
}

void KRSensorDropdownViewController::registerNotifications() {
    QPointer<KRSensorDropdownViewController> self(this);
    // The refresh is announced inside this process by KRMenuFlowManager, after the store's objects
    // have been re-read, so the rows can draw from the sensors they already hold.
    sensorsUpdateObserver_ = KRLocalNotificationCenter::defaultCenter().addObserver(
        KRMenuFlowManager::kSensorsUpdateNotification, [self](const QString&, const QVariantMap&) {
            if (self) {
                self->sensorsUpdateNotification();
            }
        });
    // The same announcement that KRNotificationCenter turns into a message when the mode changed.
    // Here every one leads to a redraw, whatever its userInfo says.
    fanControllerObserver_ = KRNotificationBlockObserver::observe(
        KRFanController::kFanControllerShouldUpdateNotification, [self](const QVariantMap&) {
            if (self) {
                self->fanControllerShouldUpdateNotification();
            }
        });
}

void KRSensorDropdownViewController::setupUI() {
    registerItem<KRSensorTempCell>();
    registerItem<KRFanControlCell>();
    registerItem<KRDropdownAppCell>();
    registerItem<KRSensorListCell>();
}

bool KRSensorDropdownViewController::isShownIdentifier(const KRDropdownItem& item) const {
    const QString& identifier = item.identifier();
    if (identifier == kMainSensor || identifier == kFanControl || identifier == kApplications) {
        return true;
    }
    // A category row needs a known category with at least one sensor left after filtering,
    // otherwise the panel would show a header with nothing under it.
    const auto category = sensorViewModel_->getCategoryWithName(identifier);
    return category && !category->filterSensors().isEmpty();
}

void KRSensorDropdownViewController::reloadData() {
    QList<KRDropdownItem> items;
    // The order of the view model is kept. With the main sensor on, fan control off, applications
    // on and a category without sensors, two rows remain: main sensor and applications.
    for (const KRDropdownItem& item : sensorMenuViewModel_->dropdownItems()) {
        if (item.enabled() && isShownIdentifier(item)) {
            items.append(item);
        }
    }
    setDropdownItems(items);
}

void KRSensorDropdownViewController::updateUI() {
    // Before viewDidLoad there are no view models and no popover, so a redraw has nothing to work
    // on.
    if (!sensorMenuViewModel_) {
        return;
    }
    // Read before the rebuild, which replaces the row widgets the detail was placed against.
    const bool detailShown = detailPopover_->isShown();
    reloadAndFitCollectionView();
    // The rows are made again: the detail moves beside its sensor's new row, and closes only
    // when the sensor has none.
    if (detailShown) {
        showDetailPopoverBesideSelectedSensor();
    }
}

void KRSensorDropdownViewController::showDetailPopoverBesideSelectedSensor() {
    for (QWidget* item : collectionView()->items()) {
        if (auto* list = qobject_cast<KRSensorListCell*>(item)) {
            // An empty rectangle means that this list does not hold the sensor, so the search goes
            // on to the next one. The first list that has it takes the detail.
            const QRectF rect = list->listView()->rectForSensor(selectedSensor_);
            if (!rect.isEmpty()) {
                showDetailPopoverAtRect(rect, list->listView());
                return;
            }
        }
    }
    closeDetailPopover();
}

std::unique_ptr<QWidget> KRSensorDropdownViewController::itemForIndex(KRCollectionView&,
                                                                      qsizetype index) {
    const QString& identifier = identifierAt(index);
    if (identifier == kMainSensor) {
        // In each branch the data is set first and updateUI draws it afterwards, so a setter added
        // later belongs before that call.
        auto item = makeItem<KRSensorTempCell>();
        item->setSensor(sensorViewModel_->mainSensor());
        item->updateUI();
        return item;
    }
    if (identifier == kFanControl) {
        auto item = makeItem<KRFanControlCell>();
        item->setFanSensors(fanControlViewModel_->fanSensors());
        item->setFanSets(fanControlViewModel_->fanSets());
        item->setManualFanSet(fanControlViewModel_->manualFanSet());
        item->setControlMode(fanControlViewModel_->controlMode());
        item->setManualLinkEnabled(fanControlViewModel_->manualLinkEnabled());
        item->setDelegate(delegateHandle_.as<KRFanControlViewDelegate>(this));
        item->updateUI();
        return item;
    }
    if (identifier == kApplications) {
        return makeItem<KRDropdownAppCell>();
    }
    auto item = makeItem<KRSensorListCell>();
    // The category is looked up again and may be gone since reloadData filtered the items; the row
    // then gets the title "--" and no sensors.
    const auto category = sensorViewModel_->getCategoryWithName(identifier);
    const QString name = category ? category->localizedName() : QString();
    // QString() is null, which is how a missing category is told apart here. A category named
    // "Fans" gets the title "FANS".
    item->setHeaderTitle(name.isNull() ? QStringLiteral("--") : name.toUpper());
    item->setSensors(category ? category->filterSensors() : KRSensorListCell::Sensors());
    item->setCategory(category);
    item->setSelectedSensor(selectedSensor_);
    item->setDelegate(delegateHandle_.as<KRSensorListViewDelegate>(this));
    item->updateUI();
    // showDetailPopoverAtRect tells the side only to the lists that exist when it runs, so a list
    // made later has to be told here.
    item->listView()->setDetailSide(
        detailPopover_->shownEdge() == KRPopover::Edge::MaxX ? Qt::RightEdge : Qt::LeftEdge);
    return item;
}

// Must branch on the same identifiers and use the same sensors as itemForIndex, or a row would get
// a size that does not fit its content.
QSizeF KRSensorDropdownViewController::sizeForItemAtIndex(KRCollectionView&, qsizetype index) {
    const QString& identifier = identifierAt(index);
    if (identifier == kMainSensor) {
        return KRSensorTempCell::cellSize();
    }
    if (identifier == kFanControl) {
        // The height depends on the fans and on the control mode, which is why a change of mode
        // needs a rebuild and not just new values in the cell.
        return KRFanControlCell::cellSizeWithData(fanControlViewModel_->fanSensors(),
                                                  fanControlViewModel_->controlMode());
    }
    if (identifier == kApplications) {
        return KRDropdownAppCell::cellSize();
    }
    const auto category = sensorViewModel_->getCategoryWithName(identifier);
    return KRSensorListCell::cellSizeWithData(category ? category->filterSensors()
                                                       : KRSensorListCell::Sensors());
}

void KRSensorDropdownViewController::sensorListViewDidSelectSensor(
    KRSensorListView* listView, const std::shared_ptr<KRSensorEntity>& sensor, const QRectF& rect) {
    // Stored first, because showDetailPopoverAtRect takes the sensor from this member and not from
    // an argument. A null sensor means that nothing is selected, and the detail closes.
    selectedSensor_ = sensor;
    if (sensor) {
        showDetailPopoverAtRect(rect, listView);
    } else {
        closeDetailPopover();
    }
}

void KRSensorDropdownViewController::showDetailPopoverAtRect(const QRectF& rect, QWidget* view) {
    detailViewController_->setSensor(selectedSensor_);
    // Open inside the panel's own popover, the detail gets the pointer from it.
    detailPopover_->setOwnerPopover(qobject_cast<KRPopover*>(window()));
    // The row, as wide as the panel's window, so the detail stands clear of the panel's frame.
    QRect row = rect.toAlignedRect();
    // The window's left and right edges are mapped into the view's coordinates. For a window 300
    // wide with the view 10 from its left, they become -10 and 289; QRect counts both ends, so the
    // row is 300 wide.
    if (view) {
        row.setLeft(view->mapFrom(window(), QPoint(0, 0)).x());
        row.setRight(view->mapFrom(window(), QPoint(window()->width() - 1, 0)).x());
    }
    // MinX is only the edge asked for. The edge actually used is read from shownEdge after the
    // call, and the lists are told that one.
    detailPopover_->showRelativeToRect(row, view, KRPopover::Edge::MinX);
    // The lists keep the selection while the pointer goes over to the detail's side.
    const Qt::Edge side =
        detailPopover_->shownEdge() == KRPopover::Edge::MaxX ? Qt::RightEdge : Qt::LeftEdge;
    for (QWidget* item : collectionView()->items()) {
        if (auto* list = qobject_cast<KRSensorListCell*>(item)) {
            list->listView()->setDetailSide(side);
        }
    }
}

void KRSensorDropdownViewController::closeDetailPopover() {
    // The panel can be hidden before viewDidLoad has made the popover.
    if (detailPopover_) {
        detailPopover_->performClose();
    }
}

void KRSensorDropdownViewController::fanControlViewEditFanRulesButtonTapped(QObject*) {
    // The link carries the current control mode, so the main application opens the rules for that
    // mode.
    handleFireDeepLink(kFanRuleURLFormat.arg(fanControlViewModel_->controlMode()));
}

void KRSensorDropdownViewController::fanControlViewManualUtilLinkButtonTapped(
    QAbstractButton* linkButton) {
    // Passes on the state the button shows after the click; a null button counts as off.
    fanControlViewModel_->changeManualLinkEnabled(linkButton && linkButton->isChecked());
}

void KRSensorDropdownViewController::fanControlViewModeButtonTapped(QComboBox* popUpButton) {
    // Without the permission the main application asks for it; nothing changes here.
    if (!dependencies_.isSMCPermissionGranted()) {
        handleFireDeepLink(kRequestPrivilegePermissionURL);
        return;
    }
    const auto choice =
        popUpButton ? KRFanControlView::modeChoiceForItem(*popUpButton, popUpButton->currentIndex())
                    : KRFanControlView::ModeChoice{};
    // An item that stands for no mode, or a missing pop-up, gives no choice and leaves the mode
    // alone.
    if (choice) {
        changeMode(*choice);
    }
}

void KRSensorDropdownViewController::changeMode(const KRFanControlView::ModeChoice& choice) {
    // System and automatic mode are set without a fan set; only the manual mode at the end passes
    // on the chosen one.
    if (choice.mode == KRSensorDataStore::FanControlSystem) {
        fanControlViewModel_->changeFanControlMode(KRSensorDataStore::FanControlSystem, nullptr);
        dependencies_.logEvent(QStringLiteral("[FanControl] Change System Mode"), {});
        return;
    }
    if (choice.mode == KRSensorDataStore::FanControlAuto) {
        // Automatic boost works from fan conditions, so without any the mode is not changed. The
        // event below is logged in both cases and therefore counts choices, not changes that took
        // effect.
        if (!fanControlViewModel_->fanConditions().isEmpty()) {
            fanControlViewModel_->changeFanControlMode(KRSensorDataStore::FanControlAuto, nullptr);
        } else {
            // The pop-up goes back to the mode, and the main application opens the rules for
            // automatic boost.
            updateUI();
            handleFireDeepLink(kFanRuleURLFormat.arg(KRSensorDataStore::FanControlAuto));
        }
        dependencies_.logEvent(QStringLiteral("[FanControl] Change AutoBoost Mode"), {});
        return;
    }
    // Reached for every mode that is neither system nor automatic.
    fanControlViewModel_->changeFanControlMode(KRSensorDataStore::FanControlManual, choice.fanSet);
    dependencies_.logEvent(QStringLiteral("[FanControl] Change Manual Mode"), {});
}

void KRSensorDropdownViewController::fanControlViewDidChangeFanSpeedWithPercent(
    double fraction, const std::shared_ptr<KRSensorEntity>& fan) {
    fanControlViewModel_->changeFanSpeedWithPercent(fraction, fan);
}

void KRSensorDropdownViewController::handleFireDeepLink(const QString& url) {
    // The link is opened first, then the drop-down is asked to close, since the user goes on in
    // the main application.
    dependencies_.openURL(url);
    KRLocalNotificationCenter::defaultCenter().postNotification(
        KRDropdownAppView::shouldClosePopupNotification);
}

void KRSensorDropdownViewController::sensorsUpdateNotification() {
    // The rows are updated in place and not rebuilt, so an open detail keeps its position through
    // the regular refresh. Fan control and application rows are left out here.
    for (QWidget* item : collectionView()->items()) {
        if (auto* list = qobject_cast<KRSensorListCell*>(item)) {
            list->setSelectedSensor(selectedSensor_);
            list->updateUI();
        } else if (auto* temp = qobject_cast<KRSensorTempCell*>(item)) {
            temp->updateUI();
        }
    }
    // Also called while the detail is closed; without a sensor it does nothing.
    detailViewController_->updateUI();
}

void KRSensorDropdownViewController::fanControllerShouldUpdateNotification() {
    // A full rebuild, since a new mode can change the height of the fan row as well as its
    // content.
    updateUI();
}
