#pragma once

#include "app/screens/KRSensorDescriptionView.h"
#include "app/screens/KRSensorGraphView.h"
#include "app/screens/KRSensorGraphViewDelegate.h"
#include "app/screens/KRSensorListView.h"
#include "app/screens/KRSensorListViewDelegate.h"
#include "app/screens/KRSensorMenuSwitchView.h"
#include "app/screens/KRSensorMenuSwitchViewDelegate.h"
#include "app/screens/KRSensorTempView.h"
#include "app/shell/KRView.h"
#include "platform/ui/KRDelegateHandle.h"

#include <QtCore/QList>
#include <QtCore/QPointer>

#include <memory>

class KRSensorEntity;
class KRSensorMenuViewModel;
class QVBoxLayout;

// What the sensors screen's tabs and the fan screen share: sensors in a list and, for the one
// selected, its value tile, the switch that shows it in the menu bar, its history graph and its
// description. The graph's time range is the one every screen shares.
class KRSensorSelectionView : public KRView,
                              public KRSensorListViewDelegate,
                              public KRSensorGraphViewDelegate,
                              public KRSensorMenuSwitchViewDelegate {
    Q_OBJECT
public:
    explicit KRSensorSelectionView(KRConstructionKey key);
    ~KRSensorSelectionView() override;

    // The controller that presents this view's sheets.
    QWidget* hostedViewController() const { return hostedViewController_; }
    void setHostedViewController(QWidget* controller) { hostedViewController_ = controller; }
    const QList<std::shared_ptr<KRSensorEntity>>& sensors() const { return sensors_; }
    const std::shared_ptr<KRSensorEntity>& selectedSensor() const { return selectedSensor_; }

    // Makes the menu view model and becomes the delegate of the list, graph and switch.
    void setupUI() override;
    void localizeUI() override;
    void updateUI() override;
    void updateSensorUI();
    void updateTempUI();
    void updateGraphUI();
    void updateDescriptionUI();
    void updateMenuSwitchUI();

    void sensorListViewDidSelectSensor(KRSensorListView* listView,
                                       const std::shared_ptr<KRSensorEntity>& sensor,
                                       const QRectF& rect) override;
    void sensorGraphViewDidChangeTimeRange(KRSensorGraphView* graphView,
                                           unsigned timeRange) override;
    void sensorMenuSwitchViewDidChangeValue(KRSensorMenuSwitchView* switchView,
                                            bool value) override;

    KRSensorListView* sensorListView() const { return sensorListView_; }
    KRSensorTempView* tempView() const { return tempView_; }
    KRSensorMenuSwitchView* menuSwitchView() const { return menuSwitchView_; }
    KRSensorGraphView* graphView() const { return graphView_; }
    KRSensorDescriptionView* descriptionView() const { return descriptionView_; }

protected:
    // For the nibs: the list, and the column of the selected sensor's views.
    void makeSensorListView(QWidget* root, int width);
    QVBoxLayout* makeDetailColumn(QWidget* root);
    // The sensors anew with the first one selected; nothing is redrawn.
    void setSensors(const QList<std::shared_ptr<KRSensorEntity>>& sensors);
    const std::shared_ptr<KRSensorMenuViewModel>& menuViewModel() const { return menuViewModel_; }
    const KRDelegateHandle& delegateHandle() const { return delegateHandle_; }

private:
    QPointer<QWidget> hostedViewController_;
    QList<std::shared_ptr<KRSensorEntity>> sensors_;
    std::shared_ptr<KRSensorEntity> selectedSensor_;
    std::shared_ptr<KRSensorMenuViewModel> menuViewModel_;
    QPointer<KRSensorListView> sensorListView_;
    QPointer<KRSensorTempView> tempView_;
    QPointer<KRSensorMenuSwitchView> menuSwitchView_;
    QPointer<KRSensorGraphView> graphView_;
    QPointer<KRSensorDescriptionView> descriptionView_;
    KRDelegateHandle delegateHandle_;
};
