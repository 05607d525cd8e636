#include "app/screens/KRSensorDetailView.h"

#include "app/screens/KRSensorDescriptionView.h"
#include "app/screens/KRSensorGraphView.h"
#include "app/screens/KRSensorListView.h"
#include "app/screens/KRSensorMenuSwitchView.h"
#include "app/screens/KRSensorTempView.h"
#include "app/shell/KRAnalyticsHelper.h"
#include "app/shell/KRSensorMenuViewModel.h"
#include "core/data/KRDataManager.h"
#include "core/data/KRLocalized.h"
#include "core/data/KRSensorCategoryEntity.h"
#include "core/data/KRSensorEntity.h"
#include "core/data/KRSettingsDataStore.h"
#include "platform/ui/KRNibRegistry.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

namespace {

constexpr int kListWidth = 300;

} // namespace

const bool KRSensorDetailView::nibRegistered_ =
    KRNibRegistry::shared().registerNib<KRSensorDetailView>(QStringLiteral("KRSensorDetailView"),
                                                            &KRSensorDetailView::loadNib);

KRSensorDetailView::KRSensorDetailView(KRConstructionKey key) : KRView(key) {}

KRSensorDetailView::~KRSensorDetailView() = default;

QWidget* KRSensorDetailView::loadNib(KRSensorDetailView& owner) {
    auto* root = new QWidget;
    auto* columns = new QHBoxLayout(root);
    columns->setContentsMargins(15, 19, 15, 15);
    columns->setSpacing(14);
    owner.sensorListView_ = KRTwoPhase::makeChild<KRSensorListView>(root);
    owner.sensorListView_->setFixedWidth(kListWidth);
    columns->addWidget(owner.sensorListView_);
    auto* detail = new QVBoxLayout;
    detail->setSpacing(12);
    owner.tempView_ = KRTwoPhase::makeChild<KRSensorTempView>(root);
    owner.tempView_->setFixedHeight(110);
    owner.menuSwitchView_ = KRTwoPhase::makeChild<KRSensorMenuSwitchView>(root);
    owner.graphView_ = KRTwoPhase::makeChild<KRSensorGraphView>(root);
    owner.descriptionView_ = KRTwoPhase::makeChild<KRSensorDescriptionView>(root);
    owner.descriptionView_->setMinimumHeight(84);
    detail->addWidget(owner.tempView_);
    detail->addWidget(owner.menuSwitchView_);
    detail->addWidget(owner.graphView_, 1);
    detail->addWidget(owner.descriptionView_);
    columns->addLayout(detail, 1);
    return root;
}

void KRSensorDetailView::setupUI() {
    sensorMenuViewModel_ = KRSensorMenuViewModel::create();
    sensorListView_->setDelegate(delegateHandle_.as<KRSensorListViewDelegate>(this));
    graphView_->setDelegate(delegateHandle_.as<KRSensorGraphViewDelegate>(this));
    menuSwitchView_->setDelegate(delegateHandle_.as<KRSensorMenuSwitchViewDelegate>(this));
}

void KRSensorDetailView::localizeUI() {
    sensorListView_->setHeaderTitle(
        KRLocalized::string(QStringLiteral("detail-screen-sensors-section-field")));
}

void KRSensorDetailView::setCategory(const std::shared_ptr<KRSensorCategoryEntity>& category) {
    category_ = category;
    reloadData();
}

void KRSensorDetailView::reloadData() {
    sensors_ = category_ ? category_->filterSensors() : QList<std::shared_ptr<KRSensorEntity>>();
    selectedSensor_ = sensors_.isEmpty() ? nullptr : sensors_.first();
    if (window() != this) {
        updateUI();
    }
}

void KRSensorDetailView::updateUI() {
    updateSensorUI();
    updateDescriptionUI();
    updateMenuSwitchUI();
}

void KRSensorDetailView::updateSensorUI() {
    sensorListView_->setSensors(sensors_);
    sensorListView_->setSelectedSensor(selectedSensor_);
    sensorListView_->updateUI();
    updateTempUI();
    updateGraphUI();
}

void KRSensorDetailView::updateTempUI() {
    if (selectedSensor_) {
        tempView_->setSensor(selectedSensor_);
        tempView_->updateUI();
    }
}

void KRSensorDetailView::updateGraphUI() {
    if (selectedSensor_) {
        graphView_->setTimeRange(KRDataManager::shared().settingsDataStore()->graphTimeRange());
        graphView_->setSensor(selectedSensor_);
        graphView_->updateUI();
    }
}

void KRSensorDetailView::updateDescriptionUI() {
    descriptionView_->setSensor(selectedSensor_);
    descriptionView_->updateUI();
}

void KRSensorDetailView::updateMenuSwitchUI() {
    menuSwitchView_->setSensor(selectedSensor_);
    menuSwitchView_->setShowInMenuBar(
        selectedSensor_ && sensorMenuViewModel_->isActiveItemById(selectedSensor_->key()));
    menuSwitchView_->updateUI();
}

void KRSensorDetailView::sensorListViewDidSelectSensor(
    KRSensorListView*, const std::shared_ptr<KRSensorEntity>& sensor, const QRectF&) {
    selectedSensor_ = sensor;
    if (!sensor) {
        return;
    }
    updateTempUI();
    updateGraphUI();
    updateDescriptionUI();
    updateMenuSwitchUI();
}

void KRSensorDetailView::sensorGraphViewDidChangeTimeRange(KRSensorGraphView*, unsigned timeRange) {
    KRDataManager::shared().settingsDataStore()->setGraphTimeRange(timeRange);
    updateGraphUI();
}

void KRSensorDetailView::sensorMenuSwitchViewDidChangeValue(KRSensorMenuSwitchView*, bool value) {
    const QString key = selectedSensor_ ? selectedSensor_->key() : QString();
    if (value) {
        // A sensor the menu bar cannot show leaves the switch off.
        if (!sensorMenuViewModel_->addActiveItemById(key)) {
            updateMenuSwitchUI();
            return;
        }
        KRAnalyticsHelper::logEvent(
            QStringLiteral("[Sensor] Show In Menu"),
            {{QStringLiteral("sensor"), key.isEmpty() ? QStringLiteral("--") : key}});
        return;
    }
    sensorMenuViewModel_->removeActiveItemById(key);
}
