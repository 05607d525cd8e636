/*
 * Stacks four views for one sensor and keeps them in step with the stores. setSensor and
 * viewDidLoad both lead to updateUI, which hands the sensor to each view and redraws it. Changes
 * made in the graph or the switch come back through the delegate methods, which write to the
 * settings store or the menu view model first and then redraw from what is held there.
 */
#include "menubar/KRSensorDropdownDetailViewController.h"

#include "app/shell/KRAnalyticsHelper.h"
#include "app/shell/KRSensorMenuViewModel.h"
#include "core/data/KRDataManager.h"
#include "core/data/KRSensorEntity.h"
#include "core/data/KRSensorMenuDataStore.h"
#include "core/data/KRSettingsDataStore.h"
#include "platform/ui/KRNibRegistry.h"

#include <QtWidgets/QVBoxLayout>

namespace {

// Runs during static initialisation, so the controller can be made by storyboard name and
// identifier; the constant only gives the call a place to happen.
const bool storyboardRegistered = KRNibRegistry::shared().registerStoryboard(
    KRSensorDropdownDetailViewController::kStoryboardName,
    KRSensorDropdownDetailViewController::kIdentifier,
    [] { return KRTwoPhase::make<KRSensorDropdownDetailViewController>(); });

// Margins and gaps take 2 * 10 + 3 * 10 = 50 and the fixed heights 110 + 210 + 80 = 400, so the
// column needs 450 plus the switch's own height.
constexpr int kMargin = 10;
constexpr int kTempHeight = 110;
constexpr int kGraphHeight = 210;
constexpr int kDescriptionHeight = 80;

} // namespace

KRSensorDropdownDetailViewController::KRSensorDropdownDetailViewController(
    KRConstructionKey key, Dependencies dependencies)
    : KRViewController(key), dependencies_(std::move(dependencies)) {
    // Each dependency falls back on its own, so a caller may supply one and leave the others
    // unset.
    if (!dependencies_.sensorMenuDataStore) {
        dependencies_.sensorMenuDataStore = KRDataManager::shared().sensorMenuDataStore();
    }
    if (!dependencies_.settingsDataStore) {
        dependencies_.settingsDataStore = KRDataManager::shared().settingsDataStore();
    }
    if (!dependencies_.logEvent) {
        dependencies_.logEvent = [](const QString& name, const QVariantMap& properties) {
            KRAnalyticsHelper::logEvent(name, properties);
        };
    }
    setFixedWidth(kWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    column->setSpacing(kMargin);
    tempView_ = KRTwoPhase::makeChild<KRSensorTempView>(this);
    tempView_->setFixedHeight(kTempHeight);
    menuSwitchView_ = KRTwoPhase::makeChild<KRSensorMenuSwitchView>(this);
    graphView_ = KRTwoPhase::makeChild<KRSensorGraphView>(this);
    graphView_->setFixedHeight(kGraphHeight);
    descriptionView_ = KRTwoPhase::makeChild<KRSensorDescriptionView>(this);
    descriptionView_->setFixedHeight(kDescriptionHeight);
    // The order here is the order from top to bottom. The explicit list type turns the differing
    // view pointers into QWidget pointers.
    for (QWidget* section : std::initializer_list<QWidget*>{tempView_, menuSwitchView_, graphView_,
                                                            descriptionView_}) {
        column->addWidget(section);
    }
}

KRSensorDropdownDetailViewController::~KRSensorDropdownDetailViewController() = default;

void KRSensorDropdownDetailViewController::viewDidLoad() {
    KRViewController::viewDidLoad();
    // Comes before updateUI, whose switch update reads the view model; a sensor must therefore not
    // be set before the view has loaded.
    sensorMenuViewModel_ = KRSensorMenuViewModel::create(dependencies_.sensorMenuDataStore);
    setupUI();
    localizeUI();
    updateUI();
}

void KRSensorDropdownDetailViewController::setSensor(
    const std::shared_ptr<KRSensorEntity>& sensor) {
    sensor_ = sensor;
    updateUI();
}

void KRSensorDropdownDetailViewController::setupUI() {
    graphView_->setDelegate(delegateHandle_.as<KRSensorGraphViewDelegate>(this));
    menuSwitchView_->setDelegate(delegateHandle_.as<KRSensorMenuSwitchViewDelegate>(this));
}

void KRSensorDropdownDetailViewController::updateUI() {
    // The views keep what they last showed.
    if (!sensor_) {
        return;
    }
    tempView_->setSensor(sensor_);
    tempView_->updateUI();
    updateMenuSwitchUI();
    updateGraphUI();
    descriptionView_->setSensor(sensor_);
    descriptionView_->updateUI();
}

void KRSensorDropdownDetailViewController::updateMenuSwitchUI() {
    menuSwitchView_->setSensor(sensor_);
    // The sensor is tested here too, because the switch's handler calls this method directly,
    // without the check in updateUI.
    menuSwitchView_->setShowInMenuBar(sensor_ &&
                                      sensorMenuViewModel_->isActiveItemById(sensor_->key()));
    menuSwitchView_->updateUI();
}

void KRSensorDropdownDetailViewController::updateGraphUI() {
    // Read from the store on every redraw, so a range chosen elsewhere is taken up the next time.
    graphView_->setTimeRange(dependencies_.settingsDataStore->graphTimeRange());
    graphView_->setSensor(sensor_);
    graphView_->updateUI();
}

void KRSensorDropdownDetailViewController::sensorGraphViewDidChangeTimeRange(KRSensorGraphView*,
                                                                             unsigned timeRange) {
    dependencies_.settingsDataStore->setGraphTimeRange(timeRange);
    updateGraphUI();
}

void KRSensorDropdownDetailViewController::sensorMenuSwitchViewDidChangeValue(
    KRSensorMenuSwitchView*, bool value) {
    // Without a sensor the key is empty; it is still passed on, and a successful addition is
    // logged as "--".
    const QString key = sensor_ ? sensor_->key() : QString();
    if (!value) {
        sensorMenuViewModel_->removeActiveItemById(key);
    } else if (sensorMenuViewModel_->addActiveItemById(key)) {
        dependencies_.logEvent(
            QStringLiteral("[Sensor] Show In Menu"),
            {{QStringLiteral("sensor"), key.isEmpty() ? QStringLiteral("--") : key}});
    }
    // Needed after a refused addition as well: the user has turned the switch on, and this sets it
    // back to what the items hold.
    updateMenuSwitchUI();
}
