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

class KRSensorCategoryEntity;
class KRSensorEntity;
class KRSensorMenuViewModel;

// One tab of the sensors screen: the category's sensors in a list and, for the one selected, its
// value tile, the switch that shows it in the menu bar, its history graph and its description.
class KRSensorDetailView : public KRView,
                           public KRSensorListViewDelegate,
                           public KRSensorGraphViewDelegate,
                           public KRSensorMenuSwitchViewDelegate {
    Q_OBJECT
public:
    explicit KRSensorDetailView(KRConstructionKey key);
    ~KRSensorDetailView() override;

    const std::shared_ptr<KRSensorCategoryEntity>& category() const { return category_; }
    // Loads the category's shown sensors and selects the first.
    void setCategory(const std::shared_ptr<KRSensorCategoryEntity>& category);
    QWidget* hostedViewController() const { return hostedViewController_; }
    void setHostedViewController(QWidget* controller) { hostedViewController_ = controller; }
    const QList<std::shared_ptr<KRSensorEntity>>& sensors() const { return sensors_; }
    const std::shared_ptr<KRSensorEntity>& selectedSensor() const { return selectedSensor_; }
    const std::shared_ptr<KRSensorMenuViewModel>& sensorMenuViewModel() const {
        return sensorMenuViewModel_;
    }

    void setupUI() override;
    void localizeUI() override;
    void updateUI() override;
    void reloadData();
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

private:
    static QWidget* loadNib(KRSensorDetailView& owner);
    static const bool nibRegistered_;

    std::shared_ptr<KRSensorCategoryEntity> category_;
    QPointer<QWidget> hostedViewController_;
    QList<std::shared_ptr<KRSensorEntity>> sensors_;
    std::shared_ptr<KRSensorEntity> selectedSensor_;
    std::shared_ptr<KRSensorMenuViewModel> sensorMenuViewModel_;
    QPointer<KRSensorListView> sensorListView_;
    QPointer<KRSensorTempView> tempView_;
    QPointer<KRSensorMenuSwitchView> menuSwitchView_;
    QPointer<KRSensorGraphView> graphView_;
    QPointer<KRSensorDescriptionView> descriptionView_;
    KRDelegateHandle delegateHandle_;
};
