/*
 * Keeps one selected sensor and pushes it into the list, value tile, switch, graph and
 * description. The list reports a new choice through the delegate method, which stores it and
 * refreshes the detail views. The graph's range lives in the shared settings store and the
 * switch's state in the menu view model, so both are read back at each refresh. The make methods
 * must have run before setupUI, which dereferences the list, graph and switch, and setupUI must
 * come before updateUI, which needs the menu view model.
 */
#include "app/screens/KRSensorSelectionView.h"

#include "app/shell/KRAnalyticsHelper.h"
#include "app/shell/KRSensorMenuViewModel.h"
#include "core/data/KRDataManager.h"
#include "core/data/KRLocalized.h"
#include "core/data/KRSensorEntity.h"
#include "core/data/KRSettingsDataStore.h"

#include <QtWidgets/QVBoxLayout>

KRSensorSelectionView::KRSensorSelectionView(KRConstructionKey key) : KRView(key) {}

KRSensorSelectionView::~KRSensorSelectionView() = default;

void KRSensorSelectionView::makeSensorListView(QWidget* root, int width) {
    sensorListView_ = KRTwoPhase::makeChild<KRSensorListView>(root);
    sensorListView_->setFixedWidth(width);
}

QVBoxLayout* KRSensorSelectionView::makeDetailColumn(QWidget* root) {
    auto* detail = new QVBoxLayout;
    detail->setSpacing(12);
    tempView_ = KRTwoPhase::makeChild<KRSensorTempView>(root);
    // At 110 the tile is above KRSensorTempView::kRegularHeight (100), so it takes the regular
    // layout and not the strip's.
    tempView_->setFixedHeight(110);
    menuSwitchView_ = KRTwoPhase::makeChild<KRSensorMenuSwitchView>(root);
    graphView_ = KRTwoPhase::makeChild<KRSensorGraphView>(root);
    descriptionView_ = KRTwoPhase::makeChild<KRSensorDescriptionView>(root);
    descriptionView_->setMinimumHeight(84);
    detail->addWidget(tempView_);
    detail->addWidget(menuSwitchView_);
    // The graph is the one view with a stretch factor, so it takes the spare height of the column.
    detail->addWidget(graphView_, 1);
    detail->addWidget(descriptionView_);
    return detail;
}

void KRSensorSelectionView::setupUI() {
    menuViewModel_ = KRSensorMenuViewModel::create();
    // The list and the switch hold their delegate weakly, so these registrations do not make the
    // children owners of this view.
    sensorListView_->setDelegate(delegateHandle_.as<KRSensorListViewDelegate>(this));
    graphView_->setDelegate(delegateHandle_.as<KRSensorGraphViewDelegate>(this));
    menuSwitchView_->setDelegate(delegateHandle_.as<KRSensorMenuSwitchViewDelegate>(this));
}

void KRSensorSelectionView::localizeUI() {
    sensorListView_->setHeaderTitle(
        KRLocalized::string(QStringLiteral("detail-screen-sensors-section-field")));
}

void KRSensorSelectionView::setSensors(const QList<std::shared_ptr<KRSensorEntity>>& sensors) {
    sensors_ = sensors;
    // The earlier selection is dropped even if its sensor is in the new list; an empty list leaves
    // none selected.
    selectedSensor_ = sensors_.isEmpty() ? nullptr : sensors_.first();
}

void KRSensorSelectionView::updateUI() {
    updateSensorUI();
    updateDescriptionUI();
    updateMenuSwitchUI();
}

void KRSensorSelectionView::updateSensorUI() {
    sensorListView_->setSensors(sensors_);
    sensorListView_->setSelectedSensor(selectedSensor_);
    sensorListView_->updateUI();
    updateTempUI();
    updateGraphUI();
}

void KRSensorSelectionView::updateTempUI() {
    // Without a selection the tile keeps what it last showed, as does the graph below. The
    // description and the switch are refreshed even then and receive the null sensor.
    if (selectedSensor_) {
        tempView_->setSensor(selectedSensor_);
        tempView_->updateUI();
    }
}

void KRSensorSelectionView::updateGraphUI() {
    if (selectedSensor_) {
        graphView_->setTimeRange(KRDataManager::shared().settingsDataStore()->graphTimeRange());
        graphView_->setSensor(selectedSensor_);
        graphView_->updateUI();
    }
}

void KRSensorSelectionView::updateDescriptionUI() {
    descriptionView_->setSensor(selectedSensor_);
    descriptionView_->updateUI();
}

void KRSensorSelectionView::updateMenuSwitchUI() {
    menuSwitchView_->setSensor(selectedSensor_);
    // The selection is tested before its key is read, so with none selected the flag is simply
    // false.
    menuSwitchView_->setShowInMenuBar(selectedSensor_ &&
                                      menuViewModel_->isActiveItemById(selectedSensor_->key()));
    menuSwitchView_->updateUI();
}

void KRSensorSelectionView::sensorListViewDidSelectSensor(
    KRSensorListView*, const std::shared_ptr<KRSensorEntity>& sensor, const QRectF&) {
    selectedSensor_ = sensor;
    if (!sensor) {
        return;
    }
    // The list is left out of this refresh because the choice came from it.
    updateTempUI();
    updateGraphUI();
    updateDescriptionUI();
    updateMenuSwitchUI();
}

void KRSensorSelectionView::sensorGraphViewDidChangeTimeRange(KRSensorGraphView*,
                                                              unsigned timeRange) {
    // The range is stored first because updateGraphUI reads it back from the settings.
    KRDataManager::shared().settingsDataStore()->setGraphTimeRange(timeRange);
    updateGraphUI();
}

void KRSensorSelectionView::sensorMenuSwitchViewDidChangeValue(KRSensorMenuSwitchView*,
                                                               bool value) {
    const QString key = selectedSensor_ ? selectedSensor_->key() : QString();
    if (!value) {
        menuViewModel_->removeActiveItemById(key);
        return;
    }
    // An item the menu bar cannot show leaves the switch off.
    if (!menuViewModel_->addActiveItemById(key)) {
        // The flag is read again from the view model, which resets the switch the user has just
        // turned on. Only a successful addition goes on to be logged; a removal is not.
        updateMenuSwitchUI();
        return;
    }
    KRAnalyticsHelper::logEvent(
        QStringLiteral("[Sensor] Show In Menu"),
        {{QStringLiteral("sensor"), key.isEmpty() ? QStringLiteral("--") : key}});
}
